// Interpolated texts: "…${выражение}…" joined piece by piece into one new text.
#pragma once

#include "codegen/context.h"

namespace плома {

// Always a new buffer the receiver owns. Numbers are formatted into buffers of their own; every
// buffer and every intermediate text is freed as soon as it has been copied on.
ИтогЗначения сгенерировать_интерполяцию(Кодогенератор& кг, const Выражение::ИнтерполированныйТекст& текст);

}  // namespace плома
