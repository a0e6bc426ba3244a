#include "platform/io/Data.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/io/File.h"

namespace io {

namespace {

void Dedupe(std::vector<std::pair<std::string, Data>>& m);

// Builds the tree straight from the parser's events: no intermediate document, no recursion.
class Builder {
 public:
  using json = nlohmann::json;
  explicit Builder(Data& root) : root_(root) {}

  bool null() { return Place(Data()); }
  bool boolean(bool v) { return Place(Data::Bool(v)); }
  bool number_integer(json::number_integer_t v) { return Place(Data::Int(v)); }
  bool number_unsigned(json::number_unsigned_t v) {
    if (v <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return Place(Data::Int(static_cast<int64_t>(v)));
    return Place(Data::Float(static_cast<double>(v)));  // beyond int64: an integer field refuses it by range
  }
  bool number_float(json::number_float_t v, const json::string_t&) { return Place(Data::Float(v)); }
  bool string(json::string_t& v) { return Place(Data::String(std::move(v))); }
  bool binary(json::binary_t&) { return Place(Data()); }  // not produced by the JSON reader
  bool start_object(size_t) { return Open(Data::Object()); }
  bool key(json::string_t& k) {
    stack_.back()->members().emplace_back(std::move(k), Data());
    return true;
  }
  bool end_object() {
    Dedupe(stack_.back()->members());
    stack_.pop_back();
    return true;
  }
  bool start_array(size_t) { return Open(Data::Array()); }
  bool end_array() {
    stack_.pop_back();
    return true;
  }
  bool parse_error(size_t position, const std::string& token, const nlohmann::detail::exception& e) {
    // The parser stands just past the last character it read; a number out of range is pointed at from
    // its first digit.
    constexpr int kNumberOverflow = 406;
    if (e.id == kNumberOverflow && token.size() <= position) position_ = position - token.size();
    else position_ = position > 0 ? position - 1 : 0;
    message_ = e.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..." -> "syntax error ..."
    if (auto close = message_.find("] "); close != std::string::npos) message_.erase(0, close + 2);
    if (message_.rfind("parse error", 0) == 0)
      if (auto colon = message_.find(": "); colon != std::string::npos) message_.erase(0, colon + 2);
    return false;
  }

  bool tooDeep() const { return tooDeep_; }
  size_t position() const { return position_; }
  const std::string& message() const { return message_; }

 private:
  Data* Put(Data v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Data& top = *stack_.back();
    if (top.isArray()) {
      top.items().push_back(std::move(v));
      return &top.items().back();
    }
    top.members().back().second = std::move(v);
    return &top.members().back().second;
  }
  bool Place(Data v) {
    Put(std::move(v));
    return true;
  }
  bool Open(Data container) {
    if (static_cast<int>(stack_.size()) >= Data::kMaxDepth) {
      tooDeep_ = true;
      return false;
    }
    stack_.push_back(Put(std::move(container)));
    return true;
  }
  Data& root_;
  std::vector<Data*> stack_;
  bool tooDeep_ = false;
  size_t position_ = 0;
  std::string message_;
};

// A repeated key keeps its first place and takes the last value, as JSON objects are usually read.
void Dedupe(std::vector<std::pair<std::string, Data>>& m) {
    if (m.size() < 2) return;
    std::vector<size_t> keep;
    bool repeated = false;
    if (m.size() <= 8) {
      for (size_t i = 0; i < m.size(); ++i) {
        size_t j = 0;
        while (j < keep.size() && m[keep[j]].first != m[i].first) ++j;
        if (j < keep.size()) {
          m[keep[j]].second = std::move(m[i].second);
          repeated = true;
        } else {
          keep.push_back(i);
        }
      }
    } else {
      std::unordered_map<std::string_view, size_t> first;
      first.reserve(m.size());
      for (size_t i = 0; i < m.size(); ++i) {
        auto [it, fresh] = first.try_emplace(m[i].first, i);
        if (fresh) {
          keep.push_back(i);
        } else {
          m[it->second].second = std::move(m[i].second);
          repeated = true;
        }
      }
    }
    if (!repeated) return;
    std::vector<std::pair<std::string, Data>> out;
    out.reserve(keep.size());
    for (size_t i : keep) out.push_back(std::move(m[i]));
    m = std::move(out);
}

// The reader for the documents the game ships: plain JSON, ASCII text in strings. It gives up on anything
// else (every error, text outside ASCII, numbers it cannot convert exactly), and the general reader
// above then reads the document or describes what is wrong with it, so both read every document alike.
class QuickReader {
 public:
  explicit QuickReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  bool Read(Data& out) {
    if (!Value(out, 0)) return false;
    Space();
    return p_ == end_;
  }

 private:
  void Space() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  bool Literal(std::string_view word) {
    if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }
  bool Value(Data& out, int depth) {
    Space();
    if (p_ == end_) return false;
    switch (*p_) {
      case '{': return Object(out, depth + 1);
      case '[': return Array(out, depth + 1);
      case '"': {
        std::string s;
        if (!String(s)) return false;
        out = Data::String(std::move(s));
        return true;
      }
      case 't': if (!Literal("true")) return false; out = Data::Bool(true); return true;
      case 'f': if (!Literal("false")) return false; out = Data::Bool(false); return true;
      case 'n': if (!Literal("null")) return false; out = Data(); return true;
      default: return Number(out);
    }
  }
  // Steps into a container: false when nested too deep; `more` unless it closes at once.
  bool Enter(char close, int depth, bool& more) {
    if (depth > Data::kMaxDepth) return false;
    ++p_;
    Space();
    more = p_ == end_ || *p_ != close;
    if (!more) ++p_;
    return true;
  }
  // After a member or item: `more` on a comma, done on `close`, false on anything else.
  bool Next(char close, bool& more) {
    Space();
    if (p_ == end_) return false;
    const char c = *p_++;
    more = c == ',';
    return more || c == close;
  }
  bool Object(Data& out, int depth) {
    out = Data::Object();
    auto& members = out.members();
    bool more = false;
    if (!Enter('}', depth, more)) return false;
    while (more) {
      Space();
      if (p_ == end_ || *p_ != '"') return false;
      auto& [key, value] = members.emplace_back();
      if (!String(key)) return false;
      Space();
      if (p_ == end_ || *p_++ != ':') return false;
      if (!Value(value, depth) || !Next('}', more)) return false;
    }
    Dedupe(members);
    return true;
  }
  bool Array(Data& out, int depth) {
    out = Data::Array();
    auto& items = out.items();
    bool more = false;
    if (!Enter(']', depth, more)) return false;
    while (more)
      if (!Value(items.emplace_back(), depth) || !Next(']', more)) return false;
    return true;
  }
  // Printable ASCII and the one-letter escapes; a \u escape or any other byte is left to the general reader.
  bool String(std::string& out) {
    ++p_;
    const char* start = p_;
    while (p_ != end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
           static_cast<unsigned char>(*p_) < 0x80)
      ++p_;
    out.assign(start, p_);
    while (p_ != end_) {
      char c = *p_++;
      if (c == '"') return true;
      if (c == '\\') {
        if (p_ == end_) return false;
        switch (*p_++) {
          case '"': out += '"'; break;
          case '\\': out += '\\'; break;
          case '/': out += '/'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          default: return false;
        }
      } else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x80) {
        return false;
      } else {
        out += c;
      }
    }
    return false;
  }
  // JSON's number grammar; integers that fit 64 bits are Int (above the signed range, a Float as the
  // general reader makes them), the others Float; anything out of range is left to the general reader.
  bool Number(Data& out) {
    const char* start = p_;
    bool negative = p_ != end_ && *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_ || !IsDigit(*p_)) return false;
    if (*p_ == '0') ++p_;
    else while (p_ != end_ && IsDigit(*p_)) ++p_;
    bool integral = true;
    if (p_ != end_ && *p_ == '.') {
      integral = false;
      ++p_;
      if (p_ == end_ || !IsDigit(*p_)) return false;
      while (p_ != end_ && IsDigit(*p_)) ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      integral = false;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !IsDigit(*p_)) return false;
      while (p_ != end_ && IsDigit(*p_)) ++p_;
    }
    if (integral && negative) {
      int64_t v = 0;
      auto r = std::from_chars(start, p_, v);
      if (r.ec != std::errc() || r.ptr != p_) return false;
      out = Data::Int(v);
      return true;
    }
    if (integral) {
      uint64_t v = 0;
      auto r = std::from_chars(start, p_, v);
      if (r.ec != std::errc() || r.ptr != p_) return false;
      out = v <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? Data::Int(static_cast<int64_t>(v))
                                                                            : Data::Float(static_cast<double>(v));
      return true;
    }
    double v = 0;
    auto r = std::from_chars(start, p_, v);
    if (r.ec != std::errc() || r.ptr != p_ || !std::isfinite(v)) return false;
    out = Data::Float(v);
    return true;
  }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  const char* p_;
  const char* end_;
};

// Where the first container past the depth cap opens (the parser does not tell its position then).
size_t DepthErrorOffset(std::string_view text) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > Data::kMaxDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return text.size();
}

// 1-based line and column of the character at `offset`.
std::string Where(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < offset; ++i)
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

nlohmann::ordered_json ToJsonValue(const Data& d) {
  switch (d.kind()) {
    case Data::Kind::Null: return nullptr;
    case Data::Kind::Bool: return d.asBool();
    case Data::Kind::Int: return d.asInt();
    case Data::Kind::Float: return d.asDouble();
    case Data::Kind::String: return d.asString();
    case Data::Kind::Array: {
      auto a = nlohmann::ordered_json::array();
      for (auto& e : d.items()) a.push_back(ToJsonValue(e));
      return a;
    }
    case Data::Kind::Object: {
      auto o = nlohmann::ordered_json::object();
      for (auto& [k, v] : d.members()) o[k] = ToJsonValue(v);
      return o;
    }
  }
  return nullptr;
}
}  // namespace

bool Data::Parse(std::string_view text, Data& out, std::string& error) {
  Data doc;
  if (QuickReader(text).Read(doc)) {
    out = std::move(doc);
    return true;
  }
  return ParseGeneral(text, out, error);
}

bool Data::ParseGeneral(std::string_view text, Data& out, std::string& error) {
  Data doc;
  Builder builder(doc);
  bool ok = false;
  try {
    ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
  } catch (const std::exception& e) {  // only allocation failures are left to throw
    error = std::string("cannot be parsed: ") + e.what();
    return false;
  }
  if (ok) {
    out = std::move(doc);
    return true;
  }
  if (builder.tooDeep()) {
    error = "parse error at " + Where(text, DepthErrorOffset(text)) + ": nested deeper than " +
            std::to_string(kMaxDepth) + " levels";
  } else {
    error = "parse error at " + Where(text, builder.position()) + ": " + builder.message();
  }
  return false;
}

bool Data::ParseFile(const std::string& path, Data& out, std::string& error) {
  std::string text;
  if (!ReadFile(path, text, error)) return false;
  if (!Parse(text, out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

Data::~Data() {
  if (items_.empty() && members_.empty()) return;
  // Children are flattened into one list, so no destructor below this one has children of its own.
  std::vector<Data> pending;
  auto take = [&pending](Data& d) {
    for (auto& e : d.items_) pending.push_back(std::move(e));
    for (auto& m : d.members_) pending.push_back(std::move(m.second));
    d.items_.clear();
    d.members_.clear();
  };
  take(*this);
  while (!pending.empty()) {
    Data d = std::move(pending.back());
    pending.pop_back();
    take(d);
  }
}

bool Data::FitsInt64() const {
  if (kind_ == Kind::Int) return true;
  // 2^63 is exactly representable; every double below it in magnitude converts without overflow.
  return kind_ == Kind::Float && std::floor(f_) == f_ && f_ >= -9223372036854775808.0 && f_ < 9223372036854775808.0;
}

int64_t Data::SaturatingInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (v < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

std::string Data::ToJson(int indent) const {
  // Text that is not UTF-8 (set by code, not read from JSON) is written with replacement characters.
  return ToJsonValue(*this).dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

const char* Data::KindName(Kind k) {
  switch (k) {
    case Kind::Null: return "null";
    case Kind::Bool: return "a boolean";
    case Kind::Int: return "an integer";
    case Kind::Float: return "a number";
    case Kind::String: return "a string";
    case Kind::Array: return "an array";
    case Kind::Object: return "an object";
  }
  return "?";
}

const Data* Data::Get(std::string_view key) const {
  for (auto& [k, v] : members_)
    if (k == key) return &v;
  return nullptr;
}

Data* Data::Get(std::string_view key) {
  for (auto& [k, v] : members_)
    if (k == key) return &v;
  return nullptr;
}

void Data::Set(std::string key, Data value) {
  if (kind_ != Kind::Object) { *this = Object(); }
  if (Data* d = Get(key)) *d = std::move(value);
  else members_.emplace_back(std::move(key), std::move(value));
}

std::string Data::GetString(std::string_view key, std::string fallback) const {
  const Data* d = Get(key);
  return d && d->isString() ? d->asString() : fallback;
}
int64_t Data::GetInt(std::string_view key, int64_t fallback) const {
  const Data* d = Get(key);
  return d && d->isNumber() ? d->asInt() : fallback;
}
double Data::GetDouble(std::string_view key, double fallback) const {
  const Data* d = Get(key);
  return d && d->isNumber() ? d->asDouble() : fallback;
}
bool Data::GetBool(std::string_view key, bool fallback) const {
  const Data* d = Get(key);
  return d && d->isBool() ? d->asBool() : fallback;
}

}  // namespace io
