#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// The library as the map host sees it: loaded by file name, its exports bound by their plain
// names. Every call converts our texts to the system code page the exports expect.
class ForestryLibrary {
  public:
    enum class Shape {
        Dialog,      // (window, application folder, project folder)
        AppDialog,   // (window, application folder)
        PathDialog,  // (window) -> narrow string
        DbCheck,     // (window, kind, application folder, template folder, database file) -> bool32
        LogStart,    // (window, application folder, kind, message)
    };
    struct Export {
        const char* name;
        Shape shape;
        const char* title;  // the host menu's text
    };
    static const QList<Export>& exports();

    ~ForestryLibrary();
    bool load(const QString& fileName);
    QString error() const { return error_; }
    bool has(const char* name) const;

    struct Folders {
        QString app;        // ends with '/'
        QString project;    // ends with '/'
        QString templates;  // ends with '/'
    };
    // Calls an export by name. The result text: the returned path, the boolean, or empty.
    QString call(const char* name, std::uintptr_t window, const Folders& folders,
                 const QString& message = QString());

  private:
    void* handle_ = nullptr;
    QString error_;
};
