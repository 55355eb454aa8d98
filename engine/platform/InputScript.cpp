/*
 * Turns a JSON list of steps into queued input, taps and HTTP replies. Parse checks the text,
 * keeps the seed and frame steps apart and sorts the rest into m_steps: by time when there are no
 * "dt" lines, by frame when there are. Feed or FeedFrame then moves m_next forward through that
 * list, handing each due step to Run once. The caller must use the one that fits the sort order:
 * Feed for a hand-written script, FeedFrame for a recording. The tap handler and the recorder are
 * shared by all scripts in the process.
 */
#include "engine/platform/InputScript.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <nlohmann/json.hpp>

#include "engine/core/JsonDepth.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/net/HttpSystem.h"
#include "engine/platform/InputRecorder.h"

namespace engine {

using json = nlohmann::json;

// While this is null, Run logs each tap as one it cannot make.
static InputScript::TapHandler g_tap = nullptr;
void InputScript::SetTapHandler(TapHandler h) { g_tap = h; }

// Not owned: InputRecorder sets it in Open and clears it in Close.
static InputRecorder* g_recorder = nullptr;
void InputScript::SetRecorder(InputRecorder* r) { g_recorder = r; }

// Read both ways, by KeyByName for parsing and by KeyName for recording. Existing scripts and
// recordings hold these names, so changing one makes Parse refuse them.
static const std::pair<const char*, Key> kKeys[] = {
    {"left", Key::Left},   {"right", Key::Right},   {"up", Key::Up},         {"down", Key::Down},
    {"space", Key::Space}, {"escape", Key::Escape}, {"return", Key::Return}, {"backspace", Key::Backspace}};

static bool KeyByName(const std::string& n, int& out) {
  for (auto& [name, k] : kKeys)
    if (n == name) {
      out = static_cast<int>(k);
      return true;
    }
  return false;
}

// The recorder writes "[", then one step a line with ",\n" between them, and the "]" only at a
// clean end. A recording that a crash cut off is made whole again: its last line goes when it
// is half written, and the list is closed. Only a recording's own start is taken so, so that a
// hand-written script with a missing bracket is still refused.
static std::optional<std::string> CutOffRecording(const std::string& text) {
  // rfind from position 0 tests only the start of the text. It must match what InputRecorder::Open
  // writes first.
  if (text.rfind("[\n{\"at\":0,\"seed\":", 0) != 0) return std::nullopt;
  std::string whole = text;
  auto trim = [&whole] {
    while (!whole.empty() && (whole.back() == ',' || std::isspace(static_cast<unsigned char>(whole.back()))))
      whole.pop_back();
  };
  trim();
  if (whole.back() == ']') return std::nullopt;  // closed, so broken some other way
  // The newline after "[" is always there to find, as the start was checked above. For a text
  // ending in {"at":0,"seed":7},\n{"at":0,"d the last line is not JSON, so it goes with its
  // newline, then trim drops the comma before the list is closed.
  size_t lastLine = whole.rfind('\n');
  if (!json::accept(whole.substr(lastLine + 1))) {
    whole.erase(lastLine);  // half a last line
    trim();
  }
  return whole + "\n]";
}

// dump() throws on bytes that are not UTF-8, so this asks the same library that will write the
// text.
bool InputScript::IsUtf8(const std::string& s) {
  try {
    (void)json(s).dump();
    return true;
  } catch (const json::exception&) {
    return false;
  }
}

namespace {
constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

// Packs three bytes into 24 bits and writes them as four 6-bit digits, with "=" for missing bytes.
// "A" (0x41) gives n = 0x410000, digits 16 and 16, so "QQ==".
std::string InputScript::Base64(const std::string& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Through unsigned char, as a negative char would set all the bits above its own.
    uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
    out += kB64[(n >> 18) & 63];
    out += kB64[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kB64[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kB64[n & 63] : '=';
  }
  return out;
}

// Takes whole groups of four characters only, without line breaks. Empty text gives an empty
// string, not nullopt.
std::optional<std::string> InputScript::FromBase64(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < text.size(); i += 4) {
    uint32_t n = 0;
    int pad = 0;
    for (size_t k = 0; k < 4; ++k) {
      char c = text[i + k];
      // strchr also finds the terminating zero of kB64, so a zero character is ruled out first.
      const char* at = c ? std::strchr(kB64, c) : nullptr;
      // Padding counts only as the third or fourth character of the last group. "QQ==" makes n =
      // 0x410000 with pad 2, so just the byte 0x41 is written.
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        ++pad;
        n <<= 6;
        continue;
      }
      // The test of pad refuses a digit after "=", as in "QQ=A".
      if (!at || pad) return std::nullopt;
      n = (n << 6) | static_cast<uint32_t>(at - kB64);
    }
    out += static_cast<char>((n >> 16) & 255);
    if (pad < 2) out += static_cast<char>((n >> 8) & 255);
    if (pad < 1) out += static_cast<char>(n & 255);
  }
  return out;
}

const char* InputScript::KeyName(Key k) {
  for (auto& [name, key] : kKeys)
    if (key == k) return name;
  return nullptr;
}

bool InputScript::Parse(const std::string& text, std::string* error) {
  auto fail = [&](size_t i, const std::string& what) {
    if (error) *error = "script step " + std::to_string(i) + ": " + what;
    return false;
  };
  if (auto deep = JsonTooDeep(text)) {
    if (error) *error = "script: " + *deep;
    return false;
  }
  json j = json::parse(text, nullptr, false);
  bool cutOff = false;
  // The repair is tried only on text that does not parse, so a complete script is read just as it
  // stands.
  if (j.is_discarded()) {
    if (auto whole = CutOffRecording(text)) {
      j = json::parse(*whole, nullptr, false);
      cutOff = !j.is_discarded();
    }
  }
  if (j.is_discarded() || !j.is_array()) {
    if (error) *error = "script: expected a JSON list of steps";
    return false;
  }
  // Text that is not a list leaves the earlier script in place; from here on it is gone, even if a
  // step below is refused.
  m_steps.clear();
  m_frames.clear();
  m_seed.reset();
  m_window = false;
  m_replies = false;
  m_cutOff = cutOff;
  m_next = 0;
  for (size_t i = 0; i < j.size(); ++i) {
    const json& s = j[i];
    if (!s.is_object()) return fail(i, "expected an object");
    auto at = s.find("at");
    if (at == s.end() || !at->is_number() || at->get<double>() < 0) return fail(i, "needs \"at\": seconds of game time");
    Step st;
    st.at = at->get<double>();
    // Inputs stand before their frame's "dt" line, so the count of "dt" lines so far is their
    // frame's index: after two of them, an input belongs to frame 2, the third.
    st.frame = m_frames.size();
    auto num = [&](const char* k, float& out) {
      auto it = s.find(k);
      // A missing coordinate stays 0, which Run relies on for a pointer release.
      if (it == s.end()) return true;
      if (!it->is_number()) return false;
      out = it->get<float>();
      return true;
    };
    if (!num("x", st.x) || !num("y", st.y)) return fail(i, "x and y must be numbers");
    if (auto sd = s.find("seed"); sd != s.end()) {
      if (!sd->is_number_unsigned()) return fail(i, "seed must be a whole number");
      m_seed = sd->get<uint64_t>();
      if (auto w = s.find("window"); w != s.end()) {
        if (!w->is_boolean()) return fail(i, "window must be true or false");
        m_window = w->get<bool>();
      }
      continue;
    }
    if (auto r = s.find("replies"); r != s.end()) {
      if (!r->is_boolean()) return fail(i, "replies must be true or false");
      m_replies = r->get<bool>();
      continue;
    }
    if (auto d = s.find("dt"); d != s.end()) {
      if (!d->is_number() || !(d->get<double>() > 0) || d->get<double>() > 1)
        return fail(i, "dt must be a frame step in (0, 1] seconds");
      m_frames.push_back(d->get<float>());
      continue;
    }
    if (auto p = s.find("pointer"); p != s.end()) {
      std::string ph = p->is_string() ? p->get<std::string>() : "";
      if (ph == "down")
        st.kind = Step::PointerDown;
      else if (ph == "move")
        st.kind = Step::PointerMove;
      else if (ph == "up")
        st.kind = Step::PointerUp;
      else
        return fail(i, "pointer must be down, move or up");
    } else if (auto k = s.find("key"); k != s.end()) {
      if (!k->is_string() || !KeyByName(k->get<std::string>(), st.key)) return fail(i, "unknown key");
      auto d = s.find("down");
      // A key step without "down" is a press.
      bool down = d == s.end() || (d->is_boolean() && d->get<bool>());
      st.kind = down ? Step::KeyDown : Step::KeyUp;
    } else if (auto t = s.find("tap"); t != s.end()) {
      if (!t->is_string()) return fail(i, "tap needs a UI path");
      st.kind = Step::Tap;
      st.path = t->get<std::string>();
    } else if (auto tx = s.find("text"); tx != s.end()) {
      if (!tx->is_string()) return fail(i, "text must be a string");
      st.kind = Step::Text;
      st.path = tx->get<std::string>();
    } else if (auto rp = s.find("reply"); rp != s.end()) {
      // It came during the frame of the "dt" line before it.
      if (!rp->is_string() || m_frames.empty()) return fail(i, "a reply needs its word and a frame before it");
      st.kind = Step::Reply;
      st.path = rp->get<std::string>();
      // One less than for inputs, since the frame's "dt" line has already been counted.
      st.frame = m_frames.size() - 1;
      auto status = s.find("status");
      if (status == s.end() || !status->is_number_integer()) return fail(i, "a reply needs its status");
      st.status = status->get<long>();
      auto body = s.find("body"), body64 = s.find("body64"), err = s.find("error");
      // A non-empty error wins over any body in the same line.
      if (err != s.end() && err->is_string() && !err->get<std::string>().empty()) {
        st.error = err->get<std::string>();
      } else if (body != s.end() && body->is_string()) {
        st.body = body->get<std::string>();
      } else if (body64 != s.end() && body64->is_string()) {
        std::optional<std::string> bytes = FromBase64(body64->get<std::string>());
        if (!bytes) return fail(i, "body64 is not Base64");
        st.body = std::move(*bytes);
      } else {
        return fail(i, "a reply needs \"body\", \"body64\" or \"error\"");
      }
    } else {
      return fail(i, "needs \"pointer\", \"key\", \"tap\", \"text\", \"dt\" or \"seed\"");
    }
    m_steps.push_back(std::move(st));
  }
  // A hand-written script may list its steps in any order. A recording is in frame order but
  // for its replies, which follow the inputs the same frame queued for the next one.
  if (m_frames.empty())
    std::stable_sort(m_steps.begin(), m_steps.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
  else
    std::stable_sort(m_steps.begin(), m_steps.end(), [](const Step& a, const Step& b) { return a.frame < b.frame; });
  // Without frame steps the player loop would take the recording for a hand-written script and not
  // end where it ended.
  if (m_cutOff && m_frames.empty()) {
    if (error) *error = "script: the recording was cut off before its first frame";
    return false;
  }
  return true;
}

bool InputScript::LoadFile(const std::string& file, std::string* error) {
  std::string text;
  std::string why;
  if (!Resources::ReadFile(file, text, &why)) {
    if (error) *error = "the script: " + why;
    return false;
  }
  return Parse(text, error);
}

// The small margin absorbs rounding in summed frame times: at 0.9999999995 a step for 1.0 is
// already due.
void InputScript::Feed(double now) {
  while (m_next < m_steps.size() && m_steps[m_next].at <= now + 1e-9) Run(m_steps[m_next++]);
}

// Called before the frame is stepped, so a reply recorded during that frame is queued before the
// game asks for it. Inputs after the last "dt" line belong to a frame the player loop does not
// reach.
void InputScript::FeedFrame(size_t frame) {
  while (m_next < m_steps.size() && m_steps[m_next].frame <= frame) Run(m_steps[m_next++]);
}

void InputScript::Run(const Step& s) {
  switch (s.kind) {
    case Step::PointerDown:
    case Step::PointerMove:
    case Step::PointerUp: {
      // A step without coordinates keeps the pointer where it is.
      float x = s.x, y = s.y;
      // Zero for both stands for missing coordinates here. After a press at 270, 300, a bare "up"
      // releases at 270, 300.
      if (s.kind == Step::PointerUp && x == 0 && y == 0) {
        x = m_lastX;
        y = m_lastY;
      }
      // Kept for a later release and for the tap handler, which gets the last position too.
      m_lastX = x;
      m_lastY = y;
      Input::QueuePointer(s.kind == Step::PointerDown   ? PointerPhase::Down
                          : s.kind == Step::PointerMove ? PointerPhase::Move
                                                        : PointerPhase::Up,
                          x, y);
      break;
    }
    case Step::KeyDown: Input::QueueKey(static_cast<Key>(s.key), true); break;
    case Step::KeyUp: Input::QueueKey(static_cast<Key>(s.key), false); break;
    case Step::Text: Input::QueueText(s.path); break;
    case Step::Reply: {
      HttpSystem::Reply r;
      r.status = s.status;
      r.body = s.body;
      r.error = s.error;
      HttpSystem::QueueRecordedReply(s.path, std::move(r));
      break;
    }
    case Step::Tap:
      // Recorded before the handler runs, so the tap is in the recording even if it fails. A
      // failed tap is logged and the script goes on.
      if (g_recorder) g_recorder->Tap(s.path);
      if (!g_tap || !g_tap(s.path, m_lastX, m_lastY)) Log::Error("script: cannot tap " + s.path);
      break;
  }
}

}  // namespace engine
