#include "platform/io/Data.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace io {

namespace {
Data FromJson(const nlohmann::ordered_json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null: return Data();
    case nlohmann::json::value_t::boolean: return Data::Bool(j.get<bool>());
    case nlohmann::json::value_t::number_integer: return Data::Int(j.get<int64_t>());
    case nlohmann::json::value_t::number_unsigned: return Data::Int(static_cast<int64_t>(j.get<uint64_t>()));
    case nlohmann::json::value_t::number_float: return Data::Float(j.get<double>());
    case nlohmann::json::value_t::string: return Data::String(j.get<std::string>());
    case nlohmann::json::value_t::array: {
      Data d = Data::Array();
      d.items().reserve(j.size());
      for (auto& e : j) d.Push(FromJson(e));
      return d;
    }
    case nlohmann::json::value_t::object: {
      Data d = Data::Object();
      d.members().reserve(j.size());
      for (auto it = j.begin(); it != j.end(); ++it) d.members().emplace_back(it.key(), FromJson(it.value()));
      return d;
    }
    default: return Data();
  }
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
  try {
    auto j = nlohmann::ordered_json::parse(text.begin(), text.end());
    out = FromJson(j);
    return true;
  } catch (const nlohmann::json::parse_error& e) {
    error = e.what();
    return false;
  }
}

bool Data::ParseFile(const std::string& path, Data& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  if (!Parse(ss.str(), out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

std::string Data::ToJson(int indent) const { return ToJsonValue(*this).dump(indent); }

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
