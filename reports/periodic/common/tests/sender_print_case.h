#pragma once

// The sender table of the periodic prints, checked against the writers' rule: a private person
// without a representative is named by his own names and passport, the contact phone is the one
// the document files (Emp_Phone), and a representative, once named, signs instead with his own
// document. Shared by the use report's and the reproduction report's print tests, whose prints
// read the sender through the same SQL.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace periodictest {

// exec(sql) changes the project; texts() prepares the print anew and gives its texts.
// REQUIRES: partner 1 is the header's forest user; document 2 is "Паспорт гражданина РФ".
template <class Exec, class Texts>
void expectSenderNamedAsTheXmlNamesHim(Exec exec, Texts texts) {
    exec(
        "Insert Into Documents (ID, Doc_Type, Doc_Name, Doc_Series, Doc_Number) Values (9, 2, "
        "'Паспорт своего образца', '4601', '778899')");
    exec(
        "Update Partners Set PartnerType_ID = 1, Org_Name = NULL, LastName = 'Сидоров', "
        "FirstName = 'Павел', Partmonic = 'Ильич', Document_ID = 9, Emp_LastName = NULL, "
        "Emp_FirstName = '', Emp_Partmonic = ' ', Emp_Document_ID = NULL, Phone = NULL, "
        "Emp_Phone = '+7 916 000-00-01'");
    QStringList shown = texts();
    for (const char* t : {"Сидоров", "Павел", "Ильич", "Паспорт своего образца", "4601", "778899",
                          "+7 916 000-00-01"}) {
        EXPECT_TRUE(shown.contains(QString::fromUtf8(t))) << t;
    }
    // With both phones given, the paper shows the one the XML files.
    exec("Update Partners Set Phone = '8-800-000'");
    shown = texts();
    EXPECT_TRUE(shown.contains(QStringLiteral("+7 916 000-00-01")));
    EXPECT_FALSE(shown.join(QLatin1Char('|')).contains(QStringLiteral("8-800-000")));
    // A representative named signs instead, with his own document.
    exec(
        "Update Partners Set Emp_LastName = 'Петров', Emp_FirstName = 'Олег', Emp_Partmonic = "
        "NULL, Emp_Document_ID = 2");
    shown = texts();
    for (const char* t : {"Петров", "Олег", "Паспорт гражданина РФ"}) {
        EXPECT_TRUE(shown.contains(QString::fromUtf8(t))) << t;
    }
    for (const char* t : {"Сидоров", "Павел", "Паспорт своего образца"}) {
        EXPECT_FALSE(shown.contains(QString::fromUtf8(t))) << t;
    }
}

}  // namespace periodictest
