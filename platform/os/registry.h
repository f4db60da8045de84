#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

namespace os {

// The current user's registry hive, kept in one text file (by default
// "<config folder>/forestry/registry.reg", or the file named by the FORESTRY_REGISTRY
// environment variable). Key paths are written with '\' as on the desktop
// ("Software\MapInfo\MapInfo\Professional"); a leading or trailing '\' is ignored. Key and value
// names match without regard to case and keep the case they were created with; subkeys are
// enumerated by name without regard to case, as the desktop's registry does.
//
// Every change is written through at once (the file is replaced whole, never half-written), so
// what was written before a later failure stays. A change that cannot be stored is undone in
// memory and reported by an exception.
class Registry {
  public:
    enum class Type { String, DWord };
    struct Value {
        Type type = Type::String;
        QString text;            // Type::String
        std::uint32_t number{};  // Type::DWord
    };

    // Reads the hive; a missing file is an empty hive.
    // Throws base::Error when the file exists but cannot be read or is not a hive file.
    explicit Registry(QString fileName);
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
    // written.
    QString writeProblem() const;

    // Opens a key for writing: true when it exists (or was created, with canCreate) and changes
    // can be stored. Creating writes the new keys through; a failure to do so gives false.
    bool openKey(const QString& path, bool canCreate);

    // The names of the key's subkeys in enumeration order; none when the key is missing.
    QStringList subKeyNames(const QString& path) const;
    QStringList valueNames(const QString& path) const;
    std::optional<Value> value(const QString& path, const QString& name) const;

    // Write a value of an existing key, replacing one of the same name.
    // Throws base::Error "Failed to set data for '<name>'" when the key is missing or the change
    // cannot be stored.
    void writeString(const QString& path, const QString& name, const QString& text);
    void writeInteger(const QString& path, const QString& name, std::int32_t number);

  private:
    struct Key;
    Key* find(const QString& path) const;
    void writeValue(const QString& path, const QString& name, const Value& value);
    void load();
    bool save() const;

    QString fileName_;
    std::unique_ptr<Key> root_;
};

}  // namespace os
