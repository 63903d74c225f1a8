// The pass after parsing that decides which calls of a file are really indexings or array literals.
//
// In the word syntax а(и) indexes а and массив(…) builds an array, so the parser builds calls for both.
// Knowing the names declared in the same file (structure fields, methods, each function's variables),
// this pass rewrites those calls in place into `ДоступПоИндексу` and `МассивЛит`. It cannot fail.
#pragma once

#include <vector>

#include "parser/ast.h"

namespace плома {

// Rewrites the bodies of the file's functions and structure methods in place; run once per parsed
// file over its own declarations only.
void переписать_индексы(std::vector<Объявление>& объявления);

}  // namespace плома
