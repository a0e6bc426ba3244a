/*
 * Turns the body of a posted request into a Command, or into a reason for refusing it.
 * ParseCommand checks size, JSON syntax and the action name, then reads that action's fields
 * through small helpers that each check type and limits and word their own error. Fields an action
 * does not use are ignored.
 */
#include "app/serve/Protocol.h"

#include <cmath>
#include <cstdint>

#include "platform/io/Data.h"

namespace serve {

namespace {

// Writes out before the range check, so the value counts only when the result is true.
bool Number(const io::Data& doc, const char* field, double lo, double hi, double& out, std::string& error) {
  const io::Data* v = doc.Get(field);
  if (!v || !v->isNumber()) {
    error = std::string("'") + field + "' must be a number";
    return false;
  }
  out = v->asDouble();
  // NaN compares false with both bounds, so it needs the explicit finite test.
  if (!std::isfinite(out) || out < lo || out > hi) {
    error = std::string("'") + field + "' is out of range";
    return false;
  }
  return true;
}

// Unlike Number, leaves out untouched on failure. Both limits are inclusive.
bool Integer(const io::Data& doc, const char* field, int64_t lo, int64_t hi, int64_t& out, std::string& error) {
  const io::Data* v = doc.Get(field);
  if (!v || !v->isInt()) {
    error = std::string("'") + field + "' must be an integer";
    return false;
  }
  if (v->asInt() < lo || v->asInt() > hi) {
    error = std::string("'") + field + "' must be between " + std::to_string(lo) + " and " + std::to_string(hi);
    return false;
  }
  out = v->asInt();
  return true;
}

// An optional field that is absent succeeds and leaves out as it was; one that is present must
// still be a text within the limit, which counts bytes.
bool String(const io::Data& doc, const char* field, bool required, std::string& out, std::string& error) {
  const io::Data* v = doc.Get(field);
  if (!v && !required) return true;
  if (!v || !v->isString() || v->asString().size() > 512) {
    error = std::string("'") + field + "' must be a text of at most 512 characters";
    return false;
  }
  out = v->asString();
  return true;
}

// Collects the quoted choices while searching, so a failed search already has the list for its
// message.
bool OneOf(const std::string& value, const char* field, std::initializer_list<const char*> allowed, std::string& error) {
  std::string list;
  for (const char* a : allowed) {
    if (value == a) return true;
    list += (list.empty() ? "\"" : ", \"") + std::string(a) + "\"";
  }
  error = std::string("'") + field + "' must be one of " + list;
  return false;
}

}  // namespace

// Fills a local Command and moves it to out only at the very end, so a refused body leaves the
// caller's command unchanged.
bool ParseCommand(std::string_view body, Command& out, std::string& error) {
  if (body.size() > kMaxInputBytes) {
    error = "body too large (" + std::to_string(body.size()) + " bytes, at most " + std::to_string(kMaxInputBytes) + ")";
    return false;
  }
  io::Data doc;
  std::string why;
  if (!io::Data::Parse(body, doc, why)) {
    error = "not valid JSON: " + why;
    return false;
  }
  if (!doc.isObject()) {
    error = "expected a JSON object";
    return false;
  }
  const io::Data* action = doc.Get("action");
  if (!action || !action->isString()) {
    error = "'action' must be a text";
    return false;
  }
  const std::string& name = action->asString();
  using Kind = Command::Kind;
  Command c;
  // The helpers write double and int64_t, so values land here first and are narrowed once checked.
  // Slide and scroll carry their "value" in x.
  double x = 0, y = 0;
  int64_t n = 0;
  bool ok = true;
  if (name == "tap") {
    c.kind = Kind::Tap;
    // The && stops at the first bad field, so error describes that one and is not overwritten by
    // the next.
    ok = Number(doc, "x", -1e6, 1e6, x, error) && Number(doc, "y", -1e6, 1e6, y, error);
  } else if (name == "press" || name == "toggle") {
    c.kind = name == "press" ? Kind::Press : Kind::Toggle;
    ok = String(doc, "path", true, c.text, error);
  } else if (name == "slide" || name == "scroll") {
    c.kind = name == "slide" ? Kind::Slide : Kind::Scroll;
    ok = String(doc, "path", true, c.text, error) && Number(doc, "value", 0, 1, x, error);
  } else if (name == "move") {
    c.kind = Kind::Move;
    ok = Number(doc, "x", -1, 1, x, error) && Number(doc, "y", -1, 1, y, error);
  } else if (name == "answerPopup") {
    c.kind = Kind::AnswerPopup;
    // On failure n is still 0, and on success at most 16, so the cast to int loses nothing.
    ok = Integer(doc, "id", 0, INT32_MAX, c.id, error) && Integer(doc, "button", 0, 16, n, error);
    c.button = static_cast<int>(n);
  } else if (name == "advert") {
    c.kind = Kind::Advert;
    // Up to 2^53 a double holds every integer exactly, so an id survives a page whose numbers are
    // doubles.
    ok = Integer(doc, "id", 0, int64_t(1) << 53, c.id, error) && String(doc, "answer", true, c.text, error) &&
         OneOf(c.text, "answer", {"watch", "close", "click"}, error);
  } else if (name == "consent") {
    c.kind = Kind::Consent;
    const io::Data* v = doc.Get("personalised");
    ok = v && v->isBool();
    if (ok) c.flag = v->asBool();
    else error = "'personalised' must be true or false";
  } else if (name == "purchase") {
    c.kind = Kind::Purchase;
    ok = String(doc, "result", true, c.text, error) && OneOf(c.text, "result", {"complete", "cancel"}, error);
  } else if (name == "watch" || name == "speed") {
    c.kind = name == "watch" ? Kind::Watch : Kind::Speed;
    // Both actions require a speed; a missing "levels" leaves the text empty.
    ok = Integer(doc, "speed", 1, kMaxSpeed, n, error) && String(doc, "levels", false, c.text, error);
    c.speed = static_cast<int>(n);
  } else if (name == "takeControl") {
    c.kind = Kind::TakeControl;
  } else {
    // Caps the echoed name, since a body may carry a very long one.
    error = "unknown action '" + name.substr(0, 64) + "'";
    return false;
  }
  if (!ok) return false;
  c.x = static_cast<float>(x);
  c.y = static_cast<float>(y);
  out = std::move(c);
  return true;
}

}  // namespace serve
