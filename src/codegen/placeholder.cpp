// Code generation is not built yet; this keeps the LLVM link proven.
#include <llvm/Config/llvm-config.h>
#include <llvm/IR/LLVMContext.h>

namespace плома {
const char *версия_llvm() { return LLVM_VERSION_STRING; }
}
