#include "core/upgrade/zip_backup.h"

#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <cerrno>

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <vector>

#include "core/upgrade/file_ops.h"
#include "platform/base/error.h"
#include "platform/base/error_text.h"

namespace upgrade {

namespace {

// The fastest Deflate level: the archive is a safety copy, and the upgrade waits for it.
constexpr zip_uint32_t kDeflateLevel = 1;

struct ArchiveCloser {
    void operator()(zip_t* z) const noexcept { zip_discard(z); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* f) const noexcept { zip_fclose(f); }
};
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

// The cause of a failure of libzip in the user's words: the system's, where one lies behind it
// (a full disk, no right to write), else what became of the archive.
QString zipCause(zip_error_t* error) {
    const int system = zip_error_code_system(error);
    if (zip_error_system_type(error) == ZIP_ET_SYS && system != 0) {
        return base::errorText(system);
    }
    switch (zip_error_code_zip(error)) {
        case ZIP_ER_MEMORY:
            return base::errorText(ENOMEM);
        case ZIP_ER_EXISTS:
            return base::errorText(EEXIST);
        case ZIP_ER_NOENT:
            return base::errorText(ENOENT);
        case ZIP_ER_NOZIP:
        case ZIP_ER_INCONS:
        case ZIP_ER_CRC:
        case ZIP_ER_ZLIB:
        case ZIP_ER_EOF:
            return QStringLiteral("архив поврежден");
        default:
            return QStringLiteral("ошибка архивации %1").arg(zip_error_code_zip(error));
    }
}

// what: the sentence that names the archive ("Не удается записать архив \"…\"").
[[noreturn]] void failZip(const QString& what, zip_error_t* error) {
    throw base::Error(
        what + QStringLiteral(": ") + zipCause(error) + u'.',
        QStringLiteral("libzip: ") + QString::fromLocal8Bit(zip_error_strerror(error)));
}

[[noreturn]] void failArchive(const QString& what, zip_t* z) {
    failZip(what, zip_get_error(z));
}

QString cannotWrite(const QString& archive) {
    return QStringLiteral("Не удается записать архив \"%1\"").arg(archive);
}

// Opens the archive `path`; a failure names it as `shown` (the name the user will know it by).
Archive openArchive(const QString& path, int flags, const QString& shown) {
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), flags, &code);
    if (z == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString what = (flags & ZIP_RDONLY) != 0
                                 ? QStringLiteral("Не удается прочитать архив \"%1\"").arg(shown)
                                 : cannotWrite(shown);
        try {
            failZip(what, &error);
        } catch (...) {
            zip_error_fini(&error);
            throw;
        }
    }
    return Archive(z);
}

// The size and CRC-32 of a file's bytes.
void measure(const QString& path, qint64& size, quint32& crc) {
    files::OpenFile f;
    f.open(path);
    std::vector<char> buffer(1 << 20);
    uLong c = crc32(0L, Z_NULL, 0);
    size = 0;
    for (;;) {
        const ssize_t n = ::pread(f.fd(), buffer.data(), buffer.size(), size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw files::FileError(errno, files::FileError::Side::Reading, path);
        }
        if (n == 0) {
            break;
        }
        c = crc32(c, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(n));
        size += n;
    }
    crc = static_cast<quint32>(c);
}

}  // namespace

void VerifyArchive(const QString& archive, const QString& entryName, qint64 size, quint32 crc,
                   const QString& shownAs) {
    const QString shown = shownAs.isEmpty() ? archive : shownAs;
    Archive z = openArchive(archive, ZIP_RDONLY | ZIP_CHECKCONS, shown);
    const QString bad = QStringLiteral("Архив %1 не прошел проверку").arg(shown);
    if (zip_get_num_entries(z.get(), 0) != 1) {
        throw base::Error(bad + QStringLiteral(": число файлов в архиве не равно одному"));
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z.get(), 0, 0, &st) != 0) {
        failArchive(bad, z.get());
    }
    const quint64 wanted = static_cast<quint64>(size);
    if (!(st.valid & ZIP_STAT_NAME) || QString::fromUtf8(st.name) != entryName ||
        !(st.valid & ZIP_STAT_SIZE) || st.size != wanted || !(st.valid & ZIP_STAT_CRC) ||
        st.crc != crc || !(st.valid & ZIP_STAT_COMP_METHOD) || st.comp_method != ZIP_CM_DEFLATE) {
        throw base::Error(bad + QStringLiteral(": имя, размер или контрольная сумма не совпадают"));
    }
    // The central directory can be right while the data is not: read the entry back.
    Entry entry(zip_fopen_index(z.get(), 0, 0));
    if (!entry) {
        failArchive(bad, z.get());
    }
    std::vector<char> buffer(1 << 20);
    uLong c = crc32(0L, Z_NULL, 0);
    quint64 total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(entry.get(), buffer.data(), buffer.size());
        if (n < 0) {
            failZip(bad, zip_file_get_error(entry.get()));
        }
        if (n == 0) {
            break;
        }
        c = crc32(c, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(n));
        total += static_cast<quint64>(n);
    }
    if (total != wanted || static_cast<quint32>(c) != crc) {
        throw base::Error(bad + QStringLiteral(": содержимое не совпадает с файлом"));
    }
}

void PackVerified(const QString& file, const QString& archive, const QString& partName) {
    if (files::exists(archive)) {
        throw base::Error(QStringLiteral("Файл %1 уже существует.").arg(archive));
    }
    qint64 size = 0;
    quint32 crc = 0;
    measure(file, size, crc);
    const QString entryName = QFileInfo(file).fileName();

    // Written under a name of its own, checked, and only then given the archive's name, so a
    // half-written archive never carries it.
    const QString part = partName.isEmpty() ? archive + QStringLiteral(".part") : partName;
    files::removeFile(part);
    // The archive holds every row of the old database: it is the owner's alone while it is
    // written (libzip writes it under a further name and gives that the mode of the file it
    // replaces, which is made here first, empty and private), and then takes the access of the
    // old file, never more.
    files::createPrivate(part);
    try {
        {
            Archive z = openArchive(part, ZIP_CREATE | ZIP_TRUNCATE, archive);
            zip_source_t* src =
                zip_source_file(z.get(), QFile::encodeName(file).constData(), 0, -1);
            if (src == nullptr) {
                failArchive(cannotWrite(archive), z.get());
            }
            const zip_int64_t index =
                zip_file_add(z.get(), entryName.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                zip_source_free(src);
                failArchive(cannotWrite(archive), z.get());
            }
            if (zip_set_file_compression(z.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                         kDeflateLevel) != 0) {
                failArchive(cannotWrite(archive), z.get());
            }
            if (zip_close(z.get()) != 0) {
                failArchive(cannotWrite(archive), z.get());
            }
            (void)z.release();  // closed: nothing left to discard
        }
        files::syncFile(part);
        VerifyArchive(part, entryName, size, crc, archive);
        files::takeAccess(part, files::accessOf(file));
        files::moveNoReplace(part, archive);
    } catch (...) {
        try {
            files::removeFile(part);
        } catch (...) {
        }
        throw;
    }
}

}  // namespace upgrade
