// Package names, metadata texts, git command lines and the text helpers they rest on.
#include <gtest/gtest.h>

#include "git.h"
#include "metadata.h"
#include "package_names.h"
#include "text.h"

namespace плома {
namespace {

// Compares the package manager's small helpers with exact expected values: the check of package
// names, the building and filtering of metadata texts, the argument vectors for git and the text
// functions. The git vectors are only compared, so no git process is started here.
TEST(ИменаПакетов, ТолькоОднаПапкаВнутриПакетов) {
  for (const std::string имя : {"математика", "графика_доп", "a.b", "...", "имя с пробелом", ".скрытый"})
    EXPECT_TRUE(проверить_имя_пакета(имя).ок()) << имя;
  // The explicit length 3 keeps the zero byte inside the name; built from the plain literal, the
  // string would end after "a" and be a valid name.
  for (const std::string& имя : std::vector<std::string>{"", ".", "..", ".метаданные", "a/b", "/abs", "..\\x", "c:", std::string("a\0b", 3)})
    EXPECT_FALSE(проверить_имя_пакета(имя).ок()) << имя;
  EXPECT_EQ(проверить_имя_пакета("../x").ошибка(),
            "недопустимое имя пакета '../x': оно должно быть одним именем папки внутри 'пакеты/' — не пустым, не "
            "'.', '..' или '.метаданные', без '/', '\\' и ':'");
}

TEST(МетаданныеПакетов, ТекстПоляВПорядке) {
  // An absent field writes no line, and neither does a dependency count of 0.
  const Зависимость только_адрес{"а", "/репо/а", std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(текст_метаданных(только_адрес, std::nullopt, 0), "имя=а\nисточник=/репо/а\n");
  // The description contains " = " and is written without escaping.
  const Зависимость полная{"б", "file:///б", std::nullopt, "v1.2.0", "два = слова"};
  EXPECT_EQ(текст_метаданных(полная, "в", 3),
            "имя=б\nисточник=file:///б\nверсия=v1.2.0\nописание=два = слова\nтранзитивная_через=в\n"
            "собственных_зависимостей=3\n");
  const Зависимость ветка{"г", "x", "dev", std::nullopt, std::nullopt};
  EXPECT_EQ(текст_метаданных(ветка, std::nullopt, 0), "имя=г\nисточник=x\nветка=dev\n");
}

TEST(МетаданныеПакетов, УбираютсяСтрокиТребований) {
  // In the first row both CRLF ends become LF, the requirement line disappears and the
  // unterminated last line gains an LF. Empty text stays empty, and a leading space is enough to
  // keep a line.
  const std::pair<const char*, const char*> случаи[] = {
      {"имя=x\r\nтребуется_пакетами=y\r\nверсия=1.0.0", "имя=x\nверсия=1.0.0\n"},
      {"требуется_пакетами=a\nтребуется_пакетами=b\n", ""},
      {"", ""},
      {"a\n\nb\n", "a\n\nb\n"},
      {" требуется_пакетами=y\n", " требуется_пакетами=y\n"},
      // Only a carriage return before a line feed goes; one ending the last line stays.
      {"имя=x\r\nверсия=1\r", "имя=x\nверсия=1\r\n"},
  };
  for (const auto& [текст, итог] : случаи) EXPECT_EQ(убрать_строки_требований(текст), итог) << текст;
}

TEST(КомандыGit, АдресСтоитПослеКонцаОпций) {
  // Git reads everything after "--" as an operand, so an address that begins with a dash cannot
  // act as an option. The tag belongs to --branch and must stand before it.
  EXPECT_EQ(аргументы_клонирования("-u=x", std::nullopt, "/tmp/к"),
            (std::vector<std::string>{"clone", "--depth", "1", "--", "-u=x", "/tmp/к"}));
  EXPECT_EQ(аргументы_клонирования("/р", std::string("v1.0.0"), "/tmp/к"),
            (std::vector<std::string>{"clone", "--depth", "1", "--branch", "v1.0.0", "--", "/р", "/tmp/к"}));
  EXPECT_EQ(аргументы_списка_тегов("--upload-pack=x"),
            (std::vector<std::string>{"ls-remote", "--tags", "--", "--upload-pack=x"}));
  EXPECT_EQ(аргументы_подтягивания("/дом/.плома/индекс"),
            (std::vector<std::string>{"-C", "/дом/.плома/индекс", "pull", "--ff-only"}));
}

TEST(ТекстМенеджераПакетов, ПодстановкаОбрезкаРегистрИЗамена) {
  EXPECT_EQ(подставить("'{}' и '{}'", {"а", "б"}), "'а' и 'б'");
  // Inserted text is not scanned again: the first value "{}" stays as it is and "x" fills the
  // second placeholder.
  EXPECT_EQ(подставить("{}{}", {"{}", "x"}), "{}x");
  // Unicode spaces are trimmed at both ends, while inner spaces stay.
  EXPECT_EQ(обрезать("\u2003 \tтекст с пробелом\u00A0\r\n"), "текст с пробелом");
  EXPECT_EQ(обрезать(" \u3000 "), "");
  // A run of separators yields no empty word.
  EXPECT_EQ(разбить_на_слова(" а\u00A0\u00A0б\tв "), (std::vector<std::string_view>{"а", "б", "в"}));
  // The last capital sigma of a word has its own lower-case form, so lowering depends on position
  // and not on the letter alone.
  EXPECT_EQ(в_нижний_регистр("ГРАФИКА_Доп ЁЖ ΣΑΣ"), "графика_доп ёж σας");
  // C3 opens a two-byte sequence, but "(" cannot continue it; only C3 is replaced and the bracket
  // survives.
  EXPECT_EQ(из_utf8_с_заменой("ок\xFF\xC3("), "ок\uFFFD\uFFFD(");
  EXPECT_TRUE(корректный_utf8("ёж"));
  EXPECT_FALSE(корректный_utf8("\xED\xA0\x80"));
}

}  // namespace
}  // namespace плома
