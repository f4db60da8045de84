#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/base/save_file.h"

namespace os {

// The current user's registry hive, kept in one text file (by default
// "<config folder>/forestry/registry.reg", or the file named by the FORESTRY_REGISTRY
// environment variable). Key paths are written with '\' as on the desktop
// ("Software\MapInfo\MapInfo\Professional"); a leading or trailing '\' is ignored. Key and value
// names match without regard to case and keep the case they were created with; subkeys are
// enumerated by name without regard to case, as the desktop's registry does.
//
// The file is a registry export as the desktop's registry editor writes one: its header line,
// "[HKEY_CURRENT_USER\..." key lines, values as "name"= or @= (a key's default value) followed
// by a quoted text, dword:, or hex: and hex(N): bytes (continued on the next lines after a
// '\'), and ';' comment lines; in UTF-8 or in UTF-16 with its byte-order mark, or (a REGEDIT4
// export) in the desktop's ANSI code page, with LF or CR LF line ends. What the program does not
// change is written back as it was read: the header, the encoding and line ends, comments, and
// every value it does not set, name and data byte for byte (a backslash that starts no escape
// of the format is the text's own). A text the file's code page cannot hold is not stored.
//
// WriteThrough (the default): every change is written through at once (the file is replaced
// whole, never half-written), so what was written before a later failure stays. A change that
// cannot be stored is undone in memory and reported by an exception.
//
// HeldForRun: the hive's lock is taken before it is read and held until the object goes, so a
// second program that holds it for its run waits and then reads what the first one wrote,
// whatever name (a link, another hard link) it reached the file by; changes are kept in memory
// until flush() writes them, once. A lock that cannot be taken where another run could replace
// the file is an error (base::Error): the run does not go ahead without it.
class Registry {
  public:
    enum class Type { String, DWord, Other };
    struct Value {
        Type type = Type::String;
        QString text;            // Type::String; Type::Other: the data as the file holds it
        std::uint32_t number{};  // Type::DWord
    };
    enum class Mode { WriteThrough, HeldForRun };

    // Reads the hive; a missing file is an empty hive.
    // Throws base::Error when the file exists but cannot be read or is not a hive file.
    explicit Registry(QString fileName, Mode mode = Mode::WriteThrough);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    static QString defaultFileName();
    const QString& fileName() const { return fileName_; }

    bool keyExists(const QString& path) const;
    // Whether changes can be stored (the file, or its folder when there is no file yet, can be
    // written).
    bool writable() const;
    // Why changes cannot be stored, in the system's words for the error (empty when they can):
    // the file itself, or the nearest existing folder of a file yet to be made, cannot be
    // written, or the last write failed (a full disk: "Недостаточно места на диске ...").
    QString writeProblem() const;

    // Why the file cannot hold the text (a REGEDIT4 file in the desktop's ANSI code page that has
    // no letters for it), in the system's words naming the text; empty when it can.
    QString cannotHold(const QString& text) const;

    // Writes what was changed since the hive was read or last flushed (HeldForRun); nothing to
    // do in WriteThrough, where every change is written at once. On failure the file stays as
    // it was and the changes stay in memory.
    [[nodiscard]] base::SaveResult flush();

    // Opens a key for writing: true when it exists (or was created, with canCreate) and changes
    // can be stored. Creating writes the new keys through; a failure to do so gives false, also
    // a name the file cannot hold (writeProblem() then says which).
    bool openKey(const QString& path, bool canCreate);

    // The names of the key's subkeys in enumeration order; none when the key is missing.
    QStringList subKeyNames(const QString& path) const;
    QStringList valueNames(const QString& path) const;
    std::optional<Value> value(const QString& path, const QString& name) const;

    // Write a value of an existing key, replacing one of the same name.
    // Throws base::Error "Failed to set data for '<name>'" when the key is missing or the change
    // cannot be stored, followed by why when that is known (": Недостаточно места на диске...",
    // or what cannotHold says of the name or the text).
    void writeString(const QString& path, const QString& name, const QString& text);
    void writeInteger(const QString& path, const QString& name, std::int32_t number);

  private:
    struct Entry;
    struct Key;
    Key* find(const QString& path) const;
    void writeValue(const QString& path, const QString& name, const Value& value);
    void load();
    // Writes the hive through (WriteThrough); true in HeldForRun, where flush() writes.
    bool save();
    base::SaveResult writeFile() const;

    void lock();
    void unlock();

    QString fileName_;
    QString target_;  // the file fileName_ finally names, every link followed
    Mode mode_;
    std::unique_ptr<Key> root_;
    QString header_;
    bool utf16_ = false;
    bool utf8Bom_ = false;
    bool crlf_ = false;
    bool changed_ = false;
    base::SaveResult lastFailure_;
    QString codePage_;  // a REGEDIT4 hive's ANSI code page; empty for UTF-8 and UTF-16
    mutable QString encodingProblem_;  // why the last write could not encode the hive
    int lock_ = -1;                    // the lock file beside the hive
    int fileLock_ = -1;                // the hive file itself, open for reading
};

}  // namespace os
