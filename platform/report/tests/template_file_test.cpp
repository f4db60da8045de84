/*
 * Tests reading, writing and checking report templates stored as XML. One section template is
 * parsed from text and prepared against the in-memory data of SectionData. The sample form is
 * saved and loaded back, then compared both as XML and as printed texts. A save onto a disk that
 * runs out of room must leave the earlier file untouched, a missing file either throws or gives an
 * empty report, and malformed templates must fail with a message naming the file and a line.
 */
#include <gtest/gtest.h>

#include "platform/base/error.h"
#include "platform/base/save_file.h"
#include "platform/report/engine.h"
#include "platform/report/template_file.h"
#include "platform/report/tests/sample_report.h"
#include "platform/testsupport/faulty_files.h"
#include "platform/testsupport/tempdir.h"

namespace {

// A section template as the development project delivers them: a header row of the project,
// the section's texts filtered by its code, the table with a total, and a page footer.
const char* const kSection = R"(<?xml version="1.0" encoding="UTF-8"?>
<report font="DejaVu Serif" size="9">
  <variable name="Caption">Проект освоения лесов</variable>
  <page name="pgSection" orientation="landscape" margin-left="15" margin-top="10"
        margin-right="10" margin-bottom="10">
    <title name="rtTitle" height="8">
      <text left="0" top="0" width="272" height="8" bold="1" align="center">[Caption]: [frPolHdr.Name]</text>
    </title>
    <page-footer height="5">
      <text left="0" top="0" width="272" height="5" size="6" align="right">подпись</text>
    </page-footer>
    <data dataset="frStruct">
      <filter field="Id_Table" equals="3510"/>
      <band name="mdTextBefore" height="6">
        <text left="0" top="0" width="272" height="6" stretch="1">[frStruct.TextBefore]</text>
      </band>
    </data>
    <data dataset="frListQTUnit" blank-row="1" repeat-header="1">
      <header height="6">
        <text left="0" top="0" width="60" height="6" frame="all" align="center">Хозяйство</text>
        <text left="60" top="0" width="40" height="6" frame="all" align="center">Площадь, га</text>
      </header>
      <group fields="Farm">
        <footer height="5">
          <text left="0" top="0" width="60" height="5" frame="left bottom right">Итого [frListQTUnit.Farm]</text>
          <text left="60" top="0" width="40" height="5" frame="all" format="0.00">[SUM(frListQTUnit.Area)]</text>
        </footer>
      </group>
      <band name="mdSection" height="5">
        <text name="mmFarm" left="0" top="0" width="60" height="5" frame="all" merge="1">[frListQTUnit.Farm]</text>
        <text left="60" top="0" width="40" height="5" frame="all" format="0.00" align="right">[frListQTUnit.Area]</text>
      </band>
      <footer height="5">
        <text left="0" top="0" width="60" height="5" frame="all" bold="true">Всего</text>
        <text left="60" top="0" width="40" height="5" frame="all" format="0.00">[SUM(frListQTUnit.Area)]</text>
      </footer>
    </data>
  </page>
</report>
)";

// Of the two structure rows only the one with Id_Table 3510 passes the template's filter, so the
// other text never prints. The units make two Farm groups, 1.5 + 2 = 3.50 and 0.25, with a grand
// total of 3.75.
struct SectionData {
    report::MemoryDataset header{{"Name"}};
    report::MemoryDataset structure{{"Id_Table", "TextBefore"}};
    report::MemoryDataset units{{"Farm", "Area"}};
    report::DataSources sources;
    SectionData() {
        header.addRow({"Лесной участок N 1"});
        structure.addRow({"3509", "Чужой текст"});
        structure.addRow({"3510", "Текст перед таблицей"});
        units.addRow({"Хвойное", 1.5});
        units.addRow({"Хвойное", 2});
        units.addRow({"Мягколиственное", 0.25});
        sources.add("frPolHdr", header);
        sources.add("frStruct", structure);
        sources.add("frListQTUnit", units);
    }
};

TEST(TemplateFile, LoadsAndPreparesASectionTemplate) {
    testsupport::TempDir dir;
    const QString file = dir.file("ПОЛ_30.fr3");
    testsupport::writeAll(file, kSection);
    // The report's name is the file name without its extension.
    const report::Report r = report::loadTemplate(file);
    EXPECT_EQ(r.name, "ПОЛ_30");
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_TRUE(r.pages[0].landscape);
    EXPECT_DOUBLE_EQ(r.pages[0].margins.left(), 15.0);
    const report::TextCell& title = r.pages[0].title->cells[0];
    EXPECT_EQ(title.font.family, "DejaVu Serif");
    // The family and size set on the report element reach the title cell, which sets only bold
    // itself.
    EXPECT_EQ(title.font.size, 9.0);
    EXPECT_TRUE(title.font.bold);
    // A space-separated frame list combines into one set of flags.
    EXPECT_EQ(r.pages[0].data[1].groups[0].footer->cells[0].frames,
              report::frame::Left | report::frame::Bottom | report::frame::Right);
    ASSERT_NE(r.findBand("mdSection"), nullptr);
    EXPECT_TRUE(r.findBand("mdSection")->cells[0].merge);

    SectionData data;
    report::PreparedReport p;
    report::prepare(r, data.sources, p);
    ASSERT_EQ(p.pageCount(), 1);
    // Landscape makes the long side the width, here 297.
    EXPECT_DOUBLE_EQ(p.page(0).size.width(), 297.0);
    // The Caption variable and the header field join into one title text, and the filtered-out row
    // is absent. Each group footer follows its own rows, the grand total closes the table, and the
    // page footer comes last.
    EXPECT_EQ(p.texts(),
              (QStringList{"Проект освоения лесов: Лесной участок N 1", "Текст перед таблицей",
                           "Хозяйство", "Площадь, га", "Хвойное", "1.50", "2.00", "Итого Хвойное",
                           "3.50", "Мягколиственное", "0.25", "Итого Мягколиственное", "0.25",
                           "Всего", "3.75", "подпись"}));
}

// The test adds a variable, a page footer, a repeated header and a filter, none of which the
// sample form has, so the round trip covers them too. The loaded report is then checked against
// the saved one, both as XML and as prepared texts.
TEST(TemplateFile, SavedTemplateReadsBackTheSame) {
    testsupport::TempDir dir;
    report::Report original = sample::form();
    original.variables.insert("Caption", "Отчет");
    original.pages[0].pageFooter.emplace();
    original.pages[0].pageFooter->height = 5;
    original.pages[0].pageFooter->add(QRectF(0, 0, 50, 5), "[Caption]", {});
    original.pages[0].data[1].repeatHeader = true;
    // The filter compares Quarter with a field of another dataset; the row added below is the one
    // whose Quarter equals the year in frQFur, and the last check expects that row to be printed.
    original.pages[0].data[1].filter.push_back({"Quarter", "[frQFur.YearEnd]"});
    const QString file = dir.file("repFur.fr3");
    report::saveTemplate(original, file);
    const report::Report loaded = report::loadTemplate(file);
    EXPECT_EQ(report::templateXml(loaded), report::templateXml(original));

    sample::Data data;
    data.rows.addRow({"Лесничество", "2024", "5", 1.0, 1.0});
    report::PreparedReport a;
    report::PreparedReport b;
    report::prepare(original, data.sources, a);
    report::prepare(loaded, data.sources, b);
    EXPECT_EQ(a.texts(), b.texts());
    EXPECT_TRUE(a.texts().contains("Лесничество"));
}

// The fault layer leaves room for only half of the earlier file, so the changed template cannot be
// written whole; saveTemplate must throw SaveError, and the file must read back byte for byte as
// before.
TEST(TemplateFile, AFullDiskKeepsTheEarlierTemplate) {
    testsupport::TempDir dir;
    const QString file = dir.file("repFur.fr3");
    report::saveTemplate(sample::form(), file);
    const QByteArray before = testsupport::readAll(file);
    report::Report changed = sample::form();
    changed.variables.insert("Caption", "Отчет");
    testsupport::FaultyFileLayer full;
    full.spaceLeft = before.size() / 2;
    EXPECT_THROW(report::saveTemplate(changed, file), base::SaveError);
    EXPECT_EQ(testsupport::readAll(file), before);
}

// The folders on this path do not exist either.
TEST(TemplateFile, MissingFileIsAnErrorOrAnEmptyReport) {
    testsupport::TempDir dir;
    const QString file = dir.file("Отчеты/Ворзалин/ПОЛ__2.fr3");
    EXPECT_THROW(report::loadTemplate(file), base::Error);
    const report::Report empty = report::loadTemplate(file, report::MissingFile::Empty);
    EXPECT_TRUE(empty.pages.empty());

    // Prepared as the first template of a print, it clears what an earlier print left.
    sample::Data data;
    // p starts out filled from the sample form, and preparing the empty report with the default
    // mode must leave it with nothing.
    report::PreparedReport p = sample::prepared(data);
    report::prepare(empty, data.sources, p);
    EXPECT_TRUE(p.isEmpty());
}

// Each case breaks one rule of the format. Every message must start with the file name and a line
// number and contain the words for that fault; the first case and the empty input are not
// well-formed XML, so for them only the line is checked.
TEST(TemplateFile, FaultyTemplatesAreErrorsNamingTheFileAndLine) {
    struct Case {
        const char* xml;
        const char* says;
    };
    const Case cases[] = {
        {"<report><page><title height=\"5\"><text left=\"0\">x</text></title></page>", "строка 1"},
        {"<report><page><band/></page></report>", "неизвестный элемент band"},
        {"<report><page><title heigth=\"5\"/></page></report>", "неизвестный атрибут heigth"},
        {"<report><page><title height=\"5,5\"/></page></report>", "неверное число"},
        {"<report><page><title><text align=\"middle\"/></title></page></report>",
         "неверное выравнивание middle"},
        {"<report><page><title><text frame=\"around\"/></title></page></report>",
         "неверная рамка around"},
        {"<report><page><data><group/></data></page></report>", "группа без условия"},
        {"<report><page><title><text stretch=\"yes\"/></title></page></report>",
         "неверное значение атрибута stretch"},
        {"<template/>", "ожидался элемент report"},
        {"", "строка"},
        {"<report><page orientation=\"sideways\"/></report>", "неверная ориентация"},
    };
    for (const Case& c : cases) {
        try {
            // The name passed here, rather than a path, is what the message must name.
            report::parseTemplate(QByteArray(c.xml), "ПОЛ_01.fr3");
            ADD_FAILURE() << c.xml;
        } catch (const base::Error& e) {
            EXPECT_TRUE(e.message().startsWith("Ошибка в шаблоне отчета ПОЛ_01.fr3, строка "))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says)))
                << c.xml << " -> " << e.message().toStdString();
        }
    }
}

}  // namespace
