#pragma once
// A loosely typed document tree (what scene, prefab, asset and configuration files parse into).
// Objects keep their key order so that files load in the order they are written.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace io {

class Data {
 public:
  enum class Kind : uint8_t { Null, Bool, Int, Float, String, Array, Object };

  Data() = default;
  Data(const Data&) = default;
  Data(Data&&) noexcept = default;
  Data& operator=(const Data&) = default;
  Data& operator=(Data&&) noexcept = default;
  ~Data();  // iterative: a deep tree does not recurse
  static Data Bool(bool b) { Data d; d.kind_ = Kind::Bool; d.b_ = b; return d; }
  static Data Int(int64_t i) { Data d; d.kind_ = Kind::Int; d.i_ = i; return d; }
  static Data Float(double f) { Data d; d.kind_ = Kind::Float; d.f_ = f; return d; }
  static Data String(std::string s) { Data d; d.kind_ = Kind::String; d.s_ = std::move(s); return d; }
  static Data Array() { Data d; d.kind_ = Kind::Array; return d; }
  static Data Object() { Data d; d.kind_ = Kind::Object; return d; }

  // Nesting deeper than this is an error, so nothing that walks a parsed tree recurses further.
  static constexpr int kMaxDepth = 512;
  // Parses JSON text; on failure returns false, leaves `out` as it was and describes the problem (with
  // line and column) in `error`. Integers beyond the 64-bit range and non-integral numbers are Float.
  static bool Parse(std::string_view text, Data& out, std::string& error);
  // Parse without its quick path for plain documents (the fuzz harness checks that both read alike).
  static bool ParseGeneral(std::string_view text, Data& out, std::string& error);
  // Reads (see io::ReadFile: regular files only, size-capped) and parses; errors start with the path.
  static bool ParseFile(const std::string& path, Data& out, std::string& error);
  std::string ToJson(int indent = -1) const;

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::Null; }
  bool isBool() const { return kind_ == Kind::Bool; }
  bool isInt() const { return kind_ == Kind::Int; }
  bool isNumber() const { return kind_ == Kind::Int || kind_ == Kind::Float; }
  bool isString() const { return kind_ == Kind::String; }
  bool isArray() const { return kind_ == Kind::Array; }
  bool isObject() const { return kind_ == Kind::Object; }
  static const char* KindName(Kind k);

  bool asBool() const { return b_; }
  // A Float converts saturating (NaN as 0); use FitsInt64 to tell whether it is an integer at all.
  int64_t asInt() const { return kind_ == Kind::Float ? SaturatingInt(f_) : i_; }
  // An Int, or a Float that holds an integral value inside the 64-bit range.
  bool FitsInt64() const;
  static int64_t SaturatingInt(double v);
  double asDouble() const { return kind_ == Kind::Int ? static_cast<double>(i_) : f_; }
  const std::string& asString() const { return s_; }

  // Arrays
  const std::vector<Data>& items() const { return items_; }
  std::vector<Data>& items() { return items_; }
  size_t size() const { return kind_ == Kind::Object ? members_.size() : items_.size(); }
  void Push(Data d) { items_.push_back(std::move(d)); }

  // Objects
  const std::vector<std::pair<std::string, Data>>& members() const { return members_; }
  std::vector<std::pair<std::string, Data>>& members() { return members_; }
  const Data* Get(std::string_view key) const;
  Data* Get(std::string_view key);
  bool Has(std::string_view key) const { return Get(key) != nullptr; }
  void Set(std::string key, Data value);
  // Convenience reads with a fallback for absent or wrongly typed members.
  std::string GetString(std::string_view key, std::string fallback = {}) const;
  int64_t GetInt(std::string_view key, int64_t fallback = 0) const;
  double GetDouble(std::string_view key, double fallback = 0) const;
  bool GetBool(std::string_view key, bool fallback = false) const;

 private:
  Kind kind_ = Kind::Null;
  bool b_ = false;
  int64_t i_ = 0;
  double f_ = 0;
  std::string s_;
  std::vector<Data> items_;
  std::vector<std::pair<std::string, Data>> members_;
};

}  // namespace io
