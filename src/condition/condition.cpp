/*
 * Tells markup conditions from text ones and redacts either kind. redactCondition asks markupStart
 * where the markup begins, sends that part to the XML redactor and what follows it to the text
 * scanner, then joins the pieces. A failure in either part fails the whole condition.
 */
#include "condition/condition.hpp"

#include "condition/text.hpp"
#include "condition/xml.hpp"

namespace condition {

namespace {

constexpr std::string_view kDynamicPrefix = "Core.Dynamic ";

bool isLeadingBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::optional<size_t> markupStart(std::string_view condition) {
  size_t start = 0;
  while (start < condition.size() && isLeadingBlank(condition[start])) ++start;
  std::string_view rest = condition.substr(start);
  // The "<" must follow the prefix directly: "Core.Dynamic <a/>" gives 13, while a second blank in
  // between makes it a text condition.
  if (!rest.starts_with('<') && rest.starts_with(kDynamicPrefix)) start += kDynamicPrefix.size();
  if (start >= condition.size() || condition[start] != '<') return std::nullopt;
  return start;
}

base::Result<std::string> redactCondition(std::string_view value, const TokenFn& token) {
  auto start = markupStart(value);
  if (!start) return redactTextCondition(value, token);

  auto markup = redactXMLCondition(value.substr(*start), token);
  if (!markup) return std::unexpected(std::move(markup.error()));
  // substr below throws when its start lies past the end.
  if (markup->consumed > value.size() - *start) return base::fail("incomplete alert condition XML");
  std::string_view ending = value.substr(*start + markup->consumed);
  // Further markup is refused, not scanned as text.
  if (ending.find('<') != std::string_view::npos) {
    return base::fail("unsupported trailing alert condition XML");
  }
  auto suffix = redactTextCondition(ending, token);
  if (!suffix) return std::unexpected(std::move(suffix.error()));

  std::string out;
  out.reserve(*start + markup->text.size() + suffix->size());
  out.append(value.substr(0, *start));
  out.append(markup->text);
  out.append(*suffix);
  return out;
}

}  // namespace condition
