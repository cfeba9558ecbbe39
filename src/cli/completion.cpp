/*
 * Turns the command tree into a completion script for one shell. The tree is first flattened to a
 * list of subcommands with their long flags, and each shell's writer then prints that list in its
 * own syntax. Only direct subcommands of the root are listed, so a new command or flag appears
 * without a change here.
 */
#include "cli/completion.hpp"

#include <CLI/CLI.hpp>

namespace cli {
namespace {

struct Entry {
  std::string name;
  std::string description;
  std::vector<std::string> flags;
};

std::vector<Entry> commands(const CLI::App& root) {
  std::vector<Entry> out;
  // The filter accepts all subcommands; without one, CLI11 would return just those parsed on the
  // command line.
  for (const auto* sub : root.get_subcommands([](const CLI::App*) { return true; })) {
    Entry e{sub->get_name(), sub->get_description(), {}};
    for (const auto* opt : sub->get_options()) {
      for (const auto& l : opt->get_lnames()) e.flags.push_back("--" + l);
    }
    out.push_back(std::move(e));
  }
  return out;
}

// Joined with spaces, as both compgen -W and compadd take the flags as separate words.
std::string join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
  return s;
}

std::string bash(const std::vector<Entry>& cmds) {
  std::string names;
  for (const auto& c : cmds) names += (names.empty() ? "" : " ") + c.name;
  // Word 1 is completed from the command names; later words get the flags of the command found in
  // word 1. With `-o default`, bash falls back to file names when nothing matches, which helps
  // with path values.
  std::string s =
      "# bash completion for tarnwick\n"
      "_tarnwick() {\n"
      "  local cur=\"${COMP_WORDS[COMP_CWORD]}\"\n"
      "  if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
      "    COMPREPLY=($(compgen -W \"" +
      names +
      " --help --version\" -- \"$cur\"))\n"
      "    return\n"
      "  fi\n"
      "  case \"${COMP_WORDS[1]}\" in\n";
  for (const auto& c : cmds)
    s += "    " + c.name + ") COMPREPLY=($(compgen -W \"" + join(c.flags) + "\" -- \"$cur\")) ;;\n";
  s += "  esac\n}\ncomplete -o default -F _tarnwick tarnwick\n";
  return s;
}

std::string zsh(const std::vector<Entry>& cmds) {
  std::string s = "#compdef tarnwick\n_tarnwick() {\n  local -a commands\n  commands=(\n";
  for (const auto& c : cmds) s += "    '" + c.name + ":" + c.description + "'\n";
  // zsh counts words from 1, the program itself, so the command is word 2.
  s += "  )\n  if (( CURRENT == 2 )); then\n    _describe 'command' commands\n    return\n  fi\n  "
       "case $words[2] in\n";
  for (const auto& c : cmds) s += "    " + c.name + ") compadd -- " + join(c.flags) + " ;;\n";
  s += "  esac\n}\ncompdef _tarnwick tarnwick\n";
  return s;
}

std::string fish(const std::vector<Entry>& cmds) {
  std::string s = "# fish completion for tarnwick\n";
  for (const auto& c : cmds) {
    s += "complete -c tarnwick -f -n '__fish_use_subcommand' -a " + c.name + " -d '" +
         c.description + "'\n";
    for (const auto& f : c.flags) {
      // fish's -l wants the name without dashes, so "--html" is cut to "html".
      s += "complete -c tarnwick -f -n '__fish_seen_subcommand_from " + c.name + "' -l " +
           f.substr(2) + "\n";
    }
  }
  return s;
}

}  // namespace

// The shell name must match exactly, in lower case; another name gives an error that lists the
// choices.
base::Result<std::string> completionScript(const CLI::App& root, const std::string& shell) {
  auto cmds = commands(root);
  if (shell == "bash") return bash(cmds);
  if (shell == "zsh") return zsh(cmds);
  if (shell == "fish") return fish(cmds);
  return base::fail("unsupported shell \"" + shell + "\": use bash, zsh or fish");
}

}  // namespace cli
