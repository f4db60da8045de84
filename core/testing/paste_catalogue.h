#pragma once

// Dictionary rows as the agency's catalogue spells them, for the tests of a grid's paste: names
// that begin alike in other letter case ("СОСНА" and "Сосна Банкса"), and one forestry name
// that two subjects share, the first of them coming first in a scan.
namespace forestrytest {

inline constexpr char kPasteCatalogue[] = R"(
INSERT INTO d_Subjects (ID, Content) VALUES
  ('74', 'Челябинская область'),
  ('86', 'Ханты-Мансийский автономный округ - Югра');
INSERT INTO d_Forestries (rowid, ID, Content, Subject_ID, LandType_ID, Value) VALUES
  (-2, '74:G_01576', 'Октябрьское', '74', '1', 'G_01576'),
  (-1, '86:G_01504', 'Октябрьское', '86', '1', 'G_01504');
INSERT INTO d_SubForestries (ID, Content, Subject_ID, Forestry_ID, Value) VALUES
  ('74:G_U7408', 'Октябрьское', '74', '74:G_01576', 'G_U7408'),
  ('86:G_U7286', 'Ендырское', '86', '86:G_01504', 'G_U7286');
INSERT INTO d_Tracts (ID, Content, Subject_ID, SubForestry_ID) VALUES
  ('G_90001', 'ЕНДЫРСКИЙ', '86', '86:G_U7286');
INSERT INTO d_Trees (ID, Content, Abbreviation, Grp) VALUES
  ('100105', 'Сосна Банкса', 'СБ', '1'),
  ('100205', 'Ель аянская', 'ЕА', '1');
)";

// The header's subject of such a test, and the keys its pasted names stand for.
inline constexpr char kPasteSubject[] = "86";
inline constexpr char kPasteForestry[] = "86:G_01504";     // "Октябрьское" of subject 86
inline constexpr char kPasteSubForestry[] = "86:G_U7286";  // "Ендырское"
inline constexpr char kPasteTract[] = "G_90001";           // "ЕНДЫРСКИЙ"
inline constexpr char kPastePine[] = "100100";             // "СОСНА"
inline constexpr char kPasteSpruce[] = "100200";           // "ЕЛЬ"

}  // namespace forestrytest
