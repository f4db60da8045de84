#pragma once

// The columns of the older partner layout (kept by dictionaries of earlier versions and by the
// template) beside the current columns they stand for, with the partner kind whose columns they
// are (0 legal entity, 1 natural person, 2 entrepreneur). The partner editor shows and stores
// them, and the dictionary exchange fills them for a copied partner.
struct LegacyPartnerColumn {
    const char* current;
    const char* legacy;
    int kind;
};

inline constexpr LegacyPartnerColumn kLegacyPartnerColumns[] = {
    {"Inn", "Org_Inn", 0},
    {"Ogrn", "Org_Ogrn", 0},
    {"LastName", "Per_LastName", 1},
    {"FirstName", "Per_FirstName", 1},
    {"Partmonic", "Per_Partmonic", 1},
    {"Inn", "Per_Inn", 1},
    {"Document_ID", "Per_Document_ID", 1},
    {"LastName", "Ip_LastName", 2},
    {"FirstName", "Ip_FirstName", 2},
    {"Partmonic", "Ip_Partmonic", 2},
    {"Inn", "Ip_Inn", 2},
    {"Ogrn", "Ip_Ogrn", 2},
};
