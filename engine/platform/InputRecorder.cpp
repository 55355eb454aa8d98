/*
 * Turns live input and HTTP replies into lines of a JSON list that InputScript reads back. Open
 * writes the header lines, then registers this object with Input, InputScript and HttpSystem,
 * whose callbacks write through Line. The player loop calls SetTime to stamp what follows, and
 * Frame just before the world steps, so a frame's inputs stand before its "dt" line and its
 * replies after it. Close takes the callbacks away before it ends the list.
 */
#include "engine/platform/InputRecorder.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

#include "engine/net/HttpSystem.h"
#include "engine/platform/InputScript.h"

namespace engine {

using json = nlohmann::json;

bool InputRecorder::Open(const std::string& file, uint64_t seed, bool window, std::string* error) {
  m_out.open(file, std::ios::binary | std::ios::trunc);
  if (!m_out) {
    if (error) *error = "cannot write the recording " + file;
    return false;
  }
  m_file = file;
  m_out << "[\n";
  // json sorts members by name, so this line starts {"at":0,"seed": and InputScript knows a
  // cut-off recording by exactly that text.
  json first = {{"at", 0}, {"seed", seed}};
  if (window) first["window"] = true;
  Line(first.dump());
  Line(json{{"at", 0}, {"replies", true}}.dump());  // its replay answers the game's requests from the recording
  Input::SetObserver(this);
  InputScript::SetRecorder(this);
  HttpSystem::SetReplyObserver([this](const std::string& word, const HttpSystem::Reply& r) {
    json line = {{"at", m_now}, {"reply", word}, {"status", r.status}};
    if (!r.ok) {
      line["error"] = r.error;
    } else {
      std::string body = WithStandIns(word, r.body);
      if (InputScript::IsUtf8(body))
        line["body"] = std::move(body);
      else
        line["body64"] = InputScript::Base64(body);
    }
    Line(line.dump());
  });
  m_observing = true;
  return true;
}

// Close also takes back the pointers to this object that Open handed out.
InputRecorder::~InputRecorder() { Close(); }

// With no file open the write just fails, so the player loop can call Frame in a run that records
// nothing.
void InputRecorder::Line(const std::string& j) {
  if (!m_first) m_out << ",\n";
  m_first = false;
  m_out << j;
}

void InputRecorder::Frame(float dt) {
  Line(json{{"at", m_now}, {"dt", dt}}.dump());
  m_out.flush();
}

void InputRecorder::Tap(const std::string& path) { Line(json{{"at", m_now}, {"tap", path}}.dump()); }

void InputRecorder::OnPointer(PointerPhase phase, float x, float y) {
  const char* ph = phase == PointerPhase::Down ? "down" : phase == PointerPhase::Move ? "move" : "up";
  Line(json{{"at", m_now}, {"pointer", ph}, {"x", x}, {"y", y}}.dump());
}

void InputRecorder::OnKey(Key k, bool down) {
  const char* name = InputScript::KeyName(k);
  // Parse refuses a whole script over one unknown key name, so a key without a name is left out.
  if (name) Line(json{{"at", m_now}, {"key", name}, {"down", down}}.dump());
}

void InputRecorder::OnText(const std::string& utf8) {
  // Text the platform hands over is not always valid UTF-8; the recording keeps it readable.
  Line(json{{"at", m_now}, {"text", utf8}}.dump(-1, ' ', false, json::error_handler_t::replace));
}

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Compares whole names in lower case, so "accessToken" matches "accesstoken".
bool SecretName(const std::string& name) {
  static const char* const kSecret[] = {"token", "refreshtoken", "accesstoken", "words", "mnemonic", "phrase",
                                        "key",   "privatekey",   "secret",      "password"};
  const std::string n = Lower(name);
  return std::any_of(std::begin(kSecret), std::end(kSecret), [&](const char* s) { return n == s; });
}

// As many words as the secret had, so that what splits a phrase still finds its words.
std::string StandIn(const std::string& name, const std::string& secret) {
  if (secret.find(' ') == std::string::npos) return "recorded-" + name;
  // One "recorded" per word: "a b c" becomes "recorded recorded recorded".
  std::string out = "recorded";
  for (char c : secret)
    if (c == ' ') out += " recorded";
  return out;
}

bool HideSecrets(nlohmann::ordered_json& j) {
  bool changed = false;
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.value().is_string() && SecretName(it.key())) {
        it.value() = StandIn(it.key(), it.value().get<std::string>());
        changed = true;
      } else {
        // The call stands before the ||, so it runs even when changed is already true; the other
        // way round, later members would be skipped.
        changed = HideSecrets(it.value()) || changed;
      }
    }
  } else if (j.is_array()) {
    for (auto& v : j) changed = HideSecrets(v) || changed;
  }
  return changed;
}

}  // namespace

std::string InputRecorder::WithStandIns(const std::string& word, const std::string& body) {
  auto j = nlohmann::ordered_json::parse(body, nullptr, false);
  if (j.is_discarded()) return body;
  bool changed = HideSecrets(j);
  // A reply to "...key" (an exported key) carries the secret as its data.
  if (Lower(word).find("key") != std::string::npos && j.is_object() && j.contains("data") && j["data"].is_string()) {
    j["data"] = StandIn("data", j["data"].get<std::string>());
    changed = true;
  }
  // Unchanged bodies stay as they came, byte for byte.
  return changed ? j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) : body;
}

bool InputRecorder::Close() {
  if (!m_out.is_open()) return true;
  if (m_observing) {
    Input::SetObserver(nullptr);
    InputScript::SetRecorder(nullptr);
    HttpSystem::SetReplyObserver({});
    m_observing = false;
  }
  m_out << "\n]\n";
  m_out.close();
  // A failed write stays marked on the stream until here, and close() adds a failure to flush the
  // last bytes.
  return !m_out.fail();
}

}  // namespace engine
