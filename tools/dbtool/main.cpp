// dbtool: compiles database text sources into a compiled database file, and
// exports compiled files or text sources as node text. See README.md.

#include "DBTool.h"
#include "gameapp/GameKinds.h"
#include "kinds/EngineDBKinds.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vost::tools::CDBTool;

int Usage() {
  std::fprintf(stderr,
               "usage: dbtool compile <folder|file>... -o <out.qvc|out.qvb>\n"
               "       dbtool export <file.qvc|file.qvb|folder|file>... [-o <out.txt>]\n");
  return 2;
}

bool EndsWith(const std::string& text, const char* ending) {
  const size_t length = std::strlen(ending);
  return text.size() > length && text.compare(text.size() - length, length, ending) == 0;
}

/// Splits the arguments into inputs and the "-o" output; false for a usage
/// error (no input, "-o" twice or without a name).
bool ParseArguments(const std::vector<std::string>& args, std::vector<std::string>& inputs, std::string& output) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o") {
      if (i + 1 == args.size() || !output.empty()) return false;
      output = args[++i];
    } else {
      inputs.push_back(args[i]);
    }
  }
  return !inputs.empty();
}

int Compile(const std::vector<std::string>& args) {
  std::vector<std::string> inputs;
  std::string output;
  if (!ParseArguments(args, inputs, output) || output.empty()) return Usage();
  if (!EndsWith(output, ".qvc") && !EndsWith(output, ".qvb")) {
    std::fprintf(stderr, "dbtool: the output must end in .qvc (compressed) or .qvb (plain)\n");
    return 2;
  }
  CDBTool tool;
  vost::RegisterGameKinds(tool.GetDatabase());
  if (!tool.Load(inputs)) {
    std::fprintf(stderr, "dbtool: %u error(s); '%s' not written\n", tool.GetErrorCount(), output.c_str());
    return 1;
  }
  if (!tool.WriteCompiled(output)) {
    std::fprintf(stderr, "dbtool: %u error(s); '%s' not written\n", tool.GetErrorCount(), output.c_str());
    return 1;
  }
  std::fflush(stderr);  // the messages stand before the summary, as they did unbuffered
  std::printf("%s: %u nodes, %u parameters\n", output.c_str(), tool.GetNodeCount(), tool.GetParameterCount());
  return 0;
}

int Export(const std::vector<std::string>& args) {
  std::vector<std::string> inputs;
  std::string output;
  if (!ParseArguments(args, inputs, output)) return Usage();
  CDBTool tool;
  vost::RegisterGameKinds(tool.GetDatabase());
  if (!tool.Load(inputs)) {
    std::fprintf(stderr, "dbtool: %u error(s); nothing exported\n", tool.GetErrorCount());
    return 1;
  }
  const std::string text = tool.ExportText();
  std::fflush(stderr);  // the messages stand before the text, as they did unbuffered
  if (output.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (!tool.WriteBytes(output, text)) {
    std::fprintf(stderr, "dbtool: %u error(s); '%s' not written\n", tool.GetErrorCount(), output.c_str());
    return 1;
  }
  std::printf("%s: %u nodes, %u parameters\n", output.c_str(), tool.GetNodeCount(), tool.GetParameterCount());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Messages go out in large writes, not one write per character as an
  // unbuffered stderr would make them; what is left goes out at exit.
  static char messages[64 * 1024];
  std::setvbuf(stderr, messages, _IOFBF, sizeof messages);
  if (argc < 3) return Usage();
  // The tool accepts exactly the engine's kinds and the game's: each
  // database it makes registers the engine's, and its one database is given
  // the game's.
  vost::RegisterEngineDBKinds();
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (std::strcmp(argv[1], "compile") == 0) return Compile(args);
  if (std::strcmp(argv[1], "export") == 0) return Export(args);
  return Usage();
}
