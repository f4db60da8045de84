#pragma once

namespace db {
class Query;
}

namespace ui {

// The caller's database as the lookup selection dialog sees it, and nothing more: the list is
// read, and its rows edited, through the caller's connection, and drawn at the scale of the
// caller's windows. The caller (a connection module) implements it and outlives the request
// that carries it; the dialog never owns it.
class LookupConnection {
  public:
    virtual ~LookupConnection() = default;

    // Puts the list's query on the caller's connection, with the transaction the list works in:
    // the writing one when the list's rows can be edited from it, else the reading one.
    //   REQUIRES: list is closed.
    virtual void attachLookupList(db::Query& list, bool editable) const = 0;

    // The scale factor of the dialog's form, from the user's window scale setting.
    virtual double lookupFormScale() const = 0;
    // The scale factor the caller's grids and sizes are drawn at (1 when it has none).
    virtual double lookupGridScale() const = 0;
};

}  // namespace ui
