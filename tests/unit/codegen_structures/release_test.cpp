// What the generated IR shows and a program's output cannot: the order in which releasing a
// contract value compares method tables, the one-slot table of a contract without methods, and
// releases that call a structure's finishing function instead of repeating it inline.
#include <gtest/gtest.h>

#include <llvm/Support/raw_ostream.h>

#include <string>
#include <string_view>

#include "codegen/context.h"
#include "codegen/program.h"
#include "codegen/target.h"
#include "parser/lexer.h"
#include "parser/parser.h"
#include "semantic/handover.h"
#include "semantic/program.h"

namespace плома {
namespace {

// The module generated for one source text, as IR text; any failure fails the test.
std::string ir(std::string_view текст) {
    auto токены = лексический_анализ_текста(текст);
    if (!токены) {
        ADD_FAILURE() << токены.ошибка().сообщение;
        return {};
    }
    Парсер парсер(std::move(токены).значение());
    auto программа = разобрать_программу(парсер);
    if (!программа) {
        ADD_FAILURE() << программа.ошибка().сообщение;
        return {};
    }
    const ПрефиксыМодулей префиксы(программа->size());
    СемантическийАнализатор анализатор = новый_анализатор();
    if (auto итог = анализировать_программу(анализатор, *программа, {}, префиксы); !итог) {
        ADD_FAILURE() << итог.ошибка().сообщение;
        return {};
    }
    ПередачаКодогенерации передача = передать_кодогенерации(анализатор, *программа);
    const ЦельСборки цель = выбрать_цель(std::nullopt);
    llvm::LLVMContext контекст;
    auto кг = новый_кодогенератор(контекст, "главный_модуль", передача, цель);
    if (!кг) {
        ADD_FAILURE() << кг.ошибка();
        return {};
    }
    if (auto итог = сгенерировать_программу(**кг, *программа, передача, префиксы, {}); !итог) {
        ADD_FAILURE() << итог.ошибка();
        return {};
    }
    std::string текст_ir;
    llvm::raw_string_ostream поток(текст_ir);
    (*кг)->модуль->print(поток, nullptr);
    return поток.str();
}

// A name as the IR text writes it: quoted, bytes outside printable ASCII as \XX.
std::string в_ir(std::string_view имя) {
    static const char* const цифры = "0123456789ABCDEF";
    std::string текст = "\"";
    for (const char знак : имя) {
        const auto байт = static_cast<unsigned char>(знак);
        if (байт >= 0x20 && байт < 0x7f && знак != '"' && знак != '\\') {
            текст += знак;
        } else {
            текст += '\\';
            текст += цифры[байт >> 4];
            текст += цифры[байт & 0xf];
        }
    }
    return текст + "\"";
}

// The body of one function of the module text: from its `define` line to its closing brace.
std::string тело(const std::string& модуль, std::string_view функция) {
    const std::string имя = "@" + в_ir(функция) + "(";
    std::size_t начало = std::string::npos;
    for (std::size_t п = модуль.find(имя); п != std::string::npos; п = модуль.find(имя, п + 1)) {
        const std::size_t строка = модуль.rfind('\n', п) + 1;
        if (модуль.compare(строка, 7, "define ") == 0) {
            начало = строка;
            break;
        }
    }
    if (начало == std::string::npos) return {};
    return модуль.substr(начало, модуль.find("\n}\n", начало) - начало);
}

TEST(ОсвобождениеКонтракта, ТаблицыСравниваютсяПоВозрастаниюИмён) {
    const std::string модуль = ir(R"(
контракт К {
    функция н(): целое;
}
структура Б : К { функция н(): целое { вернуть 1; } }
структура А : К { функция н(): целое { вернуть 2; } }
структура АБ : К { функция н(): целое { вернуть 3; } }
функция отпустить_значение(К к) {
    К копия = к;
}
функция главная() {}
)");
    const std::string отпуск = тело(модуль, "отпустить_значение");
    const std::size_t а = отпуск.find("@" + в_ir("vtable__А__К"));
    const std::size_t аб = отпуск.find("@" + в_ir("vtable__АБ__К"));
    const std::size_t б = отпуск.find("@" + в_ir("vtable__Б__К"));
    ASSERT_NE(а, std::string::npos) << отпуск;
    ASSERT_NE(аб, std::string::npos);
    ASSERT_NE(б, std::string::npos);
    EXPECT_LT(а, аб);
    EXPECT_LT(аб, б);
}

TEST(ОсвобождениеКонтракта, ТаблицаКонтрактаБезМетодовНеПуста) {
    const std::string модуль = ir(R"(
контракт Метка {
}
структура А : Метка {}
структура Б : Метка {}
функция главная() {}
)");
    for (const char* таблица : {"vtable__А__Метка", "vtable__Б__Метка"})
        EXPECT_NE(модуль.find("@" + в_ir(таблица) + " = constant [1 x ptr] zeroinitializer"), std::string::npos)
            << модуль;
}

TEST(ОсвобождениеОбъекта, ВложенныеСтруктурыЗавершаютсяВызовом) {
    const std::string модуль = ir(R"(
структура В { целое з; текст т; }
структура Б { В в1; В в2; }
структура А { Б б; слабая В слабое; }
функция главная() {
    а = А(Б(В(1, "раз"), В(2, "два")), В(3, "три"));
}
)");
    // One finishing function per structure: А's releases Б by a call, Б's releases both В by calls.
    const std::string а = тело(модуль, "освободить_объект__А");
    const std::string б = тело(модуль, "освободить_объект__Б");
    const std::string в = тело(модуль, "освободить_объект__В");
    ASSERT_FALSE(а.empty()) << модуль;
    ASSERT_FALSE(б.empty());
    ASSERT_FALSE(в.empty());
    EXPECT_NE(а.find("call void @" + в_ir("освободить_объект__Б") + "("), std::string::npos) << а;
    EXPECT_EQ(а.find("call void @" + в_ir("освободить_объект__В") + "("), std::string::npos) << а;
    EXPECT_NE(а.find(в_ir("адрес_слабого_счётчика_при_release")), std::string::npos) << а;
    std::size_t вызовов = 0;
    const std::string вызов_в = "call void @" + в_ir("освободить_объект__В") + "(";
    for (std::size_t п = б.find(вызов_в); п != std::string::npos; п = б.find(вызов_в, п + 1))
        ++вызовов;
    EXPECT_EQ(вызовов, 2u) << б;
    EXPECT_NE(в.find("call void @free("), std::string::npos) << в;
}

}  // namespace
}  // namespace плома
