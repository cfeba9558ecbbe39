// Shell completion scripts generated from the command tree.
#pragma once

#include <string>

#include "base/error.hpp"

namespace CLI {
class App;
}

namespace cli {

base::Result<std::string> completionScript(const CLI::App& root, const std::string& shell);

}  // namespace cli
