/*
 * Renders one parsed JSON value as text in a single recursive walk that appends to the caller's
 * string. Two kinds of failure travel apart: a returned status stops the walk, while a number out
 * of range goes into the shared `refused` and the walk continues, so a caller must check both.
 * Lists are written as they are read, but objects are gathered first because their members have to
 * be sorted. propertyText runs the same walk over standalone text, and numberText lays out the
 * digits of numbers at any depth.
 */
#include "extract/property_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "json/writer.hpp"

namespace extract {
namespace {

struct ListText {
  std::string* out;
  base::FirstError* refused;
  bool first = true;
};

// Members wait here as finished text, since their place in the output is known only after the last
// one is read.
struct MapText {
  std::vector<std::pair<std::string, std::string>> members;
  base::FirstError* refused;
};

}  // namespace

base::Status appendPropertyText(json::Reader& r, json::Value& v, std::string& out,
                                base::FirstError& refused) {
  json::Kind kind;
  if (auto st = json::kindOf(r, v, kind); !st) return st;
  switch (kind) {
    case json::Kind::Null:
      out += "<nil>";
      return json::skip(r, v);
    case json::Kind::Bool: {
      bool b = false;
      if (auto st = json::decode(r, v, b); !st) return st;
      out += b ? "true" : "false";
      return {};
    }
    case json::Kind::String: {
      std::string_view s;
      if (auto st = json::readText(r, v, s); !st) return st;
      out += s;
      return {};
    }
    case json::Kind::Number: {
      double d = 0;
      bool inRange = true;
      if (auto st = json::readDouble(r, v, d, inRange); !st) return st;
      // Nothing is appended for a refused number, yet a list around it still writes its
      // separators.
      if (!inRange) {
        refused.keep(base::Error::failed("Problem while parsing a number"));
        return {};
      }
      out += numberText(d);
      return {};
    }
    case json::Kind::List: {
      ListText list{&out, &refused};
      bool none = false;
      out.push_back('[');
      auto element = [&list](json::Reader& r, json::Value& el) {
        if (!list.first) list.out->push_back(' ');
        list.first = false;
        return appendPropertyText(r, el, *list.out, *list.refused);
      };
      auto st = json::walkList(r, v, "list", nullptr, element, none);
      if (!st) return st;
      out.push_back(']');
      return {};
    }
    case json::Kind::Object: {
      MapText map{{}, &refused};
      bool none = false;
      auto member = [&map](json::Reader& r, std::string_view name,
                           json::Value& mv) -> base::Status {
        auto& m = map;
        std::string key(name);
        std::string text;
        if (auto st = appendPropertyText(r, mv, text, *m.refused); !st) return st;
        // A repeated key overwrites the earlier text, so {"b":1,"a":2,"b":3} becomes map[a:2 b:3].
        auto it = std::find_if(m.members.begin(), m.members.end(),
                               [&](const auto& kv) { return kv.first == key; });
        if (it != m.members.end()) {
          it->second = std::move(text);
        } else {
          m.members.emplace_back(std::move(key), std::move(text));
        }
        return {};
      };
      auto st = json::walkObject(r, v, "map", json::MemberFn(member), none);
      if (!st) return st;
      // Keys are unique by now, so the unstable sort still gives one fixed order.
      std::sort(map.members.begin(), map.members.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
      out += "map[";
      bool first = true;
      for (const auto& [k, text] : map.members) {
        if (!first) out.push_back(' ');
        first = false;
        out += k;
        out.push_back(':');
        out += text;
      }
      out.push_back(']');
      return {};
    }
  }
  return {};
}

base::Result<std::string> propertyText(std::string_view json) {
  struct Out {
    std::string text;
    base::FirstError refused;
  } out;
  // The value is wrapped as the member of an object so that it arrives through the member
  // callback, which ignores the name.
  std::string doc = "{\"v\":" + std::string(json) + "}";
  doc.reserve(doc.size() + json::kPadding);
  json::Parser parser;
  auto member = [&out](json::Reader& r, std::string_view, json::Value& v) {
    return appendPropertyText(r, v, out.text, out.refused);
  };
  auto st = json::readText(parser, doc, json::Strictness::Response, member);
  if (!st) return std::unexpected(st.error());
  if (out.refused.failed()) return out.refused.take();
  return out.text;
}

std::string numberText(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  std::string out;
  // Zero is settled before the digits are asked for, and keeps its sign.
  if (v == 0) return std::signbit(v) ? "-0" : "0";
  json::Decimal d = json::shortestDecimal(v);
  if (d.negative) out.push_back('-');
  const std::string& digits = d.digits;
  int exp = d.exp10;
  // The first digit has the weight 10^exp, which the layouts below rely on.
  if (exp < -4 || exp >= 6) {
    out.push_back(digits[0]);
    if (digits.size() > 1) {
      out.push_back('.');
      out.append(digits, 1);
    }
    out.push_back('e');
    out.push_back(exp < 0 ? '-' : '+');
    int a = exp < 0 ? -exp : exp;
    if (a < 10) out.push_back('0');
    out += std::to_string(a);
    return out;
  }
  if (exp < 0) {
    out += "0.";
    // For 0.025 the digits are "25" and exp is -2, so one zero goes between "0." and the digits.
    out.append(size_t(-exp - 1), '0');
    out += digits;
    return out;
  }
  // 1200 has digits "12" and exp 3, so intLen is 4 and two zeros are added; 12.5 has "125" and exp
  // 1, so the point follows the second digit.
  size_t intLen = size_t(exp) + 1;
  if (digits.size() <= intLen) {
    out += digits;
    out.append(intLen - digits.size(), '0');
  } else {
    out.append(digits, 0, intLen);
    out.push_back('.');
    out.append(digits, intLen);
  }
  return out;
}

}  // namespace extract
