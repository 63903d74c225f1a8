// Block order of generated functions: what the backend at -O0 makes of the blocks as the generators
// leave them — one jump more per forwarding block, a taken jump around every cold failure block.
#pragma once

#include <llvm/IR/Module.h>

namespace плома {

// Drops blocks that only branch on, and orders the blocks of every defined function so that a block
// is followed by the successor it most likely goes to, with the failure blocks (those ending in
// `unreachable`) at the end.
void упорядочить_блоки(llvm::Module& модуль);

}  // namespace плома
