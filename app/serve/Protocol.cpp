#include "app/serve/Protocol.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace serve {

namespace {

using nlohmann::json;

bool Number(const json& doc, const char* field, double lo, double hi, double& out, std::string& error) {
  auto it = doc.find(field);
  if (it == doc.end() || !it->is_number()) {
    error = std::string("'") + field + "' must be a number";
    return false;
  }
  out = it->get<double>();
  if (!std::isfinite(out) || out < lo || out > hi) {
    error = std::string("'") + field + "' is out of range";
    return false;
  }
  return true;
}

bool Integer(const json& doc, const char* field, int lo, int hi, int& out, std::string& error) {
  auto it = doc.find(field);
  if (it == doc.end() || !it->is_number_integer()) {
    error = std::string("'") + field + "' must be an integer";
    return false;
  }
  auto v = it->get<int64_t>();
  if (v < lo || v > hi) {
    error = std::string("'") + field + "' must be between " + std::to_string(lo) + " and " + std::to_string(hi);
    return false;
  }
  out = static_cast<int>(v);
  return true;
}

bool Id(const json& doc, int64_t& out, std::string& error) {
  auto it = doc.find("id");
  if (it == doc.end() || !it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > (int64_t(1) << 53)) {
    error = "'id' must be a whole number of at least 0";
    return false;
  }
  out = it->get<int64_t>();
  return true;
}

bool String(const json& doc, const char* field, bool required, std::string& out, std::string& error) {
  auto it = doc.find(field);
  if (it == doc.end() && !required) return true;
  if (it == doc.end() || !it->is_string() || it->get_ref<const std::string&>().size() > 512) {
    error = std::string("'") + field + "' must be a text of at most 512 characters";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

}  // namespace

bool ParseCommand(std::string_view body, Command& out, std::string& error) {
  if (body.size() > kMaxInputBytes) {
    error = "body too large (" + std::to_string(body.size()) + " bytes, at most " + std::to_string(kMaxInputBytes) + ")";
    return false;
  }
  json doc = json::parse(body, nullptr, false);
  if (doc.is_discarded()) {
    error = "not valid JSON";
    return false;
  }
  if (!doc.is_object()) {
    error = "expected a JSON object";
    return false;
  }
  auto action = doc.find("action");
  if (action == doc.end() || !action->is_string()) {
    error = "'action' must be a text";
    return false;
  }
  const std::string& name = action->get_ref<const std::string&>();
  Command c;
  double x = 0, y = 0;
  bool ok = true;
  if (name == "tap") {
    c.kind = Command::Kind::Tap;
    ok = Number(doc, "x", -1e6, 1e6, x, error) && Number(doc, "y", -1e6, 1e6, y, error);
  } else if (name == "press") {
    c.kind = Command::Kind::Press;
    ok = String(doc, "path", true, c.text, error);
  } else if (name == "move") {
    c.kind = Command::Kind::Move;
    ok = Number(doc, "x", -1, 1, x, error) && Number(doc, "y", -1, 1, y, error);
  } else if (name == "answerPopup") {
    c.kind = Command::Kind::AnswerPopup;
    ok = Id(doc, c.id, error) && Integer(doc, "button", 0, 16, c.button, error);
  } else if (name == "advert") {
    c.kind = Command::Kind::Advert;
    ok = Id(doc, c.id, error) && String(doc, "answer", true, c.text, error);
    if (ok && c.text != "watch" && c.text != "close" && c.text != "click") {
      error = "'answer' must be \"watch\", \"close\" or \"click\"";
      ok = false;
    }
  } else if (name == "consent") {
    c.kind = Command::Kind::Consent;
    auto it = doc.find("personalised");
    ok = it != doc.end() && it->is_boolean();
    if (ok) c.flag = it->get<bool>();
    else error = "'personalised' must be true or false";
  } else if (name == "purchase") {
    c.kind = Command::Kind::Purchase;
    ok = String(doc, "result", true, c.text, error);
    if (ok && c.text != "complete" && c.text != "cancel") {
      error = "'result' must be \"complete\" or \"cancel\"";
      ok = false;
    }
  } else if (name == "watch" || name == "speed") {
    c.kind = name == "watch" ? Command::Kind::Watch : Command::Kind::Speed;
    ok = Integer(doc, "speed", 1, kMaxSpeed, c.speed, error) && String(doc, "levels", false, c.text, error);
  } else if (name == "takeControl") {
    c.kind = Command::Kind::TakeControl;
  } else {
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
