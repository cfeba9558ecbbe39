/*
 * Builds the command tree and runs it. New creates one shared outcome slot and hands it to each
 * subcommand; a subcommand's callback runs while Execute parses the arguments and stores its error
 * there, and Execute returns the slot at the end. Help, version and parse errors arrive as CLI11
 * exceptions and are settled in Execute without the slot. The help and completion commands also
 * hold a pointer to the root, so the Program must stay alive while they run.
 */
#include <CLI/CLI.hpp>
#include <iostream>
#include <string_view>

#include "cli/cli.hpp"
#include "cli/completion.hpp"

namespace cli {
namespace {

std::shared_ptr<CLI::App> compileCommand(Outcome outcome) {
  auto cmd = std::make_shared<CLI::App>("Compile a Zabbix bundle (not available yet)", "compile");
  // Any positional arguments are accepted and ignored; undeclared flags still fail.
  auto args = std::make_shared<std::vector<std::string>>();
  // The empty group name keeps this option out of the help text. The callback captures the vector
  // only to keep it alive, since the option stores into it by reference.
  cmd->add_option("args", *args)->group("");
  cmd->callback([outcome, args] { *outcome = unavailableError(); });
  return cmd;
}

std::shared_ptr<CLI::App> helpCommand(CLI::App* root, Outcome outcome) {
  auto cmd = std::make_shared<CLI::App>("Help about any command", "help");
  auto topic = std::make_shared<std::vector<std::string>>();
  cmd->add_option("command", *topic, "the command to describe");
  cmd->callback([root, topic, outcome] {
    CLI::App* target = root;
    std::string path = root->get_name();
    for (const auto& name : *topic) {
      CLI::App* next = nullptr;
      // The empty filter returns all subcommands; the call without an argument would return only
      // those used on this command line.
      for (auto* sub : target->get_subcommands({})) {
        if (sub->get_name() == name) next = sub;
      }
      if (next == nullptr) {
        *outcome = base::Error::failed("unknown help topic \"" + name + "\"");
        return;
      }
      // Descends one level per word: "help push" ends at push with the path "tarnwick push", and
      // no words at all describe the root.
      target = next;
      path += " " + name;
    }
    // The formatter directly: help() of the root would describe the running "help" command.
    std::cout << target->get_formatter()->make_help(target, path, CLI::AppFormatMode::Normal);
  });
  return cmd;
}

std::shared_ptr<CLI::App> completionCommand(CLI::App* root, Outcome outcome) {
  auto cmd = std::make_shared<CLI::App>(
      "Generate the autocompletion script for the specified shell", "completion");
  auto shell = std::make_shared<std::string>();
  cmd->add_option("shell", *shell, "bash, zsh or fish")->required();
  cmd->callback([root, shell, outcome] {
    auto script = completionScript(*root, *shell);
    if (!script) {
      *outcome = script.error();
      return;
    }
    std::cout << *script;
  });
  return cmd;
}

// The commands whose heap takes large pages.
constexpr std::string_view kLargePageCommands[] = {"extract"};

}  // namespace

bool heapTakesLargePages(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // The first argument without a leading dash decides: "-x extract" gives true, "help extract"
    // gives false.
    if (a.starts_with('-')) continue;
    for (const auto command : kLargePageCommands) {
      if (a == command) return true;
    }
    return false;
  }
  return false;
}

base::Error unavailableError() {
  return base::Error::notSupported("not available yet (pilot phase)");
}

Program New(const std::string& version) {
  Program p;
  p.outcome = std::make_shared<std::optional<base::Error>>();
  p.root = std::make_shared<CLI::App>("Inspect a monitoring estate", "tarnwick");
  p.root->set_version_flag("-v,--version", "tarnwick version " + version);
  p.root->require_subcommand(0, 1);
  p.root->add_subcommand(doctorCommand(p.outcome));
  p.root->add_subcommand(extractCommand(p.outcome, version));
  p.root->add_subcommand(analyzeCommand(p.outcome));
  p.root->add_subcommand(pushCommand(p.outcome));
  p.root->add_subcommand(compileCommand(p.outcome));
  // A plain pointer, because the root owns the subcommand and its callback; a shared one would
  // form a cycle that is never freed.
  p.root->add_subcommand(completionCommand(p.root.get(), p.outcome));
  p.root->add_subcommand(helpCommand(p.root.get(), p.outcome));
  return p;
}

std::optional<base::Error> Execute(Program& p, const std::vector<std::string>& args) {
  // CLI11 takes a vector of arguments last first: it pops them from the back.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  // The help and version exceptions derive from ParseError, so their handlers must stand before
  // it, or asking for help would be returned as a failure.
  try {
    p.root->parse(reversed);
  } catch (const CLI::CallForHelp& e) {
    p.root->exit(e, std::cout, std::cout);
    return std::nullopt;
  } catch (const CLI::CallForAllHelp& e) {
    p.root->exit(e, std::cout, std::cout);
    return std::nullopt;
  } catch (const CLI::CallForVersion& e) {
    p.root->exit(e, std::cout, std::cout);
    return std::nullopt;
  } catch (const CLI::ParseError& e) {
    return base::Error::failed(e.what());
  }
  if (p.root->get_subcommands().empty()) {
    std::cout << p.root->help();
    return std::nullopt;
  }
  return *p.outcome;
}

}  // namespace cli
