/*
 * Edits one row of the Documents table: FormShow opens the row by DocID into qDoc, and the person
 * picks a group, a type from d_Documents, text fields, an image file and a signature file.
 * CheckDocumentInput marks the required labels after every change and enables OK only when none is
 * missing. The image and the signature each carry a TAppliedState: asEmpty, asApplied (held in the
 * stored row) or asChanged (a file chosen here and held open in AppliedStream or
 * AppliedSignStream). bbOkClick moves the dialog's state into qDoc's fields, and storeRow then
 * posts the row and streams the image into its cell inside one transaction. If anything fails
 * after the post, the transaction is rolled back and reopenWith refills the buffer with what the
 * person entered.
 */
#include "core/dialogs/document_dialog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cerrno>
#include <cstring>

#include "core/dac/dm_fdac.h"
#include "core/dialogs/date_boxes.h"
#include "core/dialogs/dialog_util.h"
#include "core/dialogs/edit_dialog.h"
#include "core/dialogs/glyphs.h"
#include "core/dialogs/private_temp.h"
#include "core/dialogs/spr_select.h"
#include "platform/base/error.h"
#include "platform/base/error_text.h"
#include "platform/db/blob.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/scaling.h"
#include "platform/ui/services.h"

namespace {

// Shown in lbFileExt and lbSignState whenever the image or the signature is asEmpty;
// CheckDocumentInput puts it back each time it runs.
const QString kEmptyFile = QStringLiteral("Отсутствует");
// Text of lbSignState while a signature is stored or chosen.
const QString kSignature = QStringLiteral("ЭЦП");
// Asked before clearing, by both the image link and the signature link.
const QString kClearQuestion =
    QStringLiteral("Вы действительно хотите удалить прикрепленный образ документа?");

// The image (a scan of hundreds of megabytes) is not read with the row: the editor only needs
// to know whether one is stored, and its size tells it without a byte read (length() of a blob
// reads none). The view and "&OK" go to the cell itself, a piece at a time.
const QString kDocSql = QStringLiteral(
    "Select ID, Nn, Doc_Type, Doc_Code, Doc_Number, Doc_Date, Doc_Series, Doc_Name, Doc_Issue, "
    "File_Name, File_Ext, Case When typeof(File_Obj) = 'blob' Then length(File_Obj) Else "
    "length(Cast(File_Obj As Blob)) End As File_Size, File_Sign From Documents Where ID = :ID");

// The label is parented to the dialog, which owns and deletes it; its object name comes from the C
// string.
QLabel* makeLabel(const QString& text, const char* name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// A fixed 24x22 size, so every tool button made here has the same size in its row.
QToolButton* makeToolButton(const char* name, const QString& hint, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setFixedSize(24, 22);
    return b;
}

// A date counts as given only when its text holds at least one digit, so text made only of other
// characters counts as missing.
bool hasDigits(const QString& text) {
    for (const QChar c : text) {
        if (c.isDigit()) {
            return true;
        }
    }
    return false;
}

// The chosen file's content a piece at a time, from its start, when the row is posted.
db::PieceReader readPieces(QFile& f) {
    // Reading always restarts from the file's start, so it does not matter where an earlier read
    // or a failed earlier post left the position.
    if (!f.seek(0)) {
        throw base::Error(QStringLiteral("Не удалось прочитать файл \"%1\"").arg(f.fileName()));
    }
    // The reader holds f by reference, so the QFile must outlive every call; AppliedStream owns it
    // until done() or another choice. It returns the number of bytes read, and 0 at end of file.
    return [&f](char* buffer, qint64 max) {
        const qint64 n = f.read(buffer, max);
        // A read error throws, which stops the blob fill and, through storeRow's catch, rolls back
        // the whole post.
        if (n < 0) {
            throw base::Error(QStringLiteral("Не удалось прочитать файл \"%1\": %2")
                                  .arg(f.fileName(), f.errorString()));
        }
        return n;
    };
}

// The chosen file's whole content, read when the row is posted.
QByteArray readWhole(QFile& f) {
    // Rewound for the same reason as in readPieces: the signature may already have been read by an
    // earlier post that failed.
    if (!f.seek(0)) {
        throw base::Error(QStringLiteral("Не удалось прочитать файл \"%1\"").arg(f.fileName()));
    }
    // readAll returns what it managed to read even when it fails, so the device's error state is
    // checked separately.
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        throw base::Error(QStringLiteral("Не удалось прочитать файл \"%1\": %2")
                              .arg(f.fileName(), f.errorString()));
    }
    return bytes;
}

// A document whose ID another row shares (a table another program rebuilt without its key):
// which of the two the person chose nobody can tell, and neither is written.
base::Error severalDocuments(const QString& file, qint64 id) {
    // Only builds the error; callers throw it. The message names the database file and the shared
    // key.
    return base::Error(QStringLiteral("В таблице Documents файла \"%1\" несколько строк с ключом "
                                      "%2: изменить только выбранную нельзя, изменение не "
                                      "сохранено.")
                           .arg(file)
                           .arg(id));
}

// Returns a QFile that owns the descriptor, or throws base::Error with nothing left open.
std::unique_ptr<QFile> openForReading(const QString& name) {
    // Opened without waiting, and looked at before a byte is read: a named pipe, a device or
    // a socket would block the dialog (and the host) for good, or never end.
    const int fd =
        ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // errno is turned into readable text for the message.
    if (fd < 0) {
        throw base::Error(QStringLiteral("Не удалось открыть файл \"%1\": %2")
                              .arg(name, base::errorText(errno)));
    }
    struct stat st {};
    // Only regular files pass. Until a QFile owns the descriptor, every failure path closes it by
    // hand.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw base::Error(
            QStringLiteral("Файл \"%1\" не является обычным файлом и не может быть загружен.")
                .arg(name));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The non-blocking flag has just been cleared, so later reads wait as plain file reads do. The
    // QFile carries the path so that fileName() in the read errors names it.
    auto f = std::make_unique<QFile>(name);
    // With AutoCloseHandle the QFile closes fd when it is destroyed. When open fails the QFile has
    // not taken fd, so it is closed here.
    if (!f->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw base::Error(
            QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(name, f->errorString()));
    }
    return f;
}

}  // namespace

// Hands creating and running the dialog to RunRowEditor, along with the row's ID, the DocID member
// that receives it, and the scale from the settings; its result is returned as is.
bool EditDocument(QWidget* Par, TdmFDac& dm_p, QVariant& p_id) {
    return RunRowEditor<TfmDocument>(Par, dm_p, p_id, &TfmDocument::DocID,
                                     WinScaleFactor(dm_p.Settings.WinScale));
}

// A tool window that has only a title and a close button.
TfmDocument::TfmDocument(QWidget* Par)
    : QDialog(Par, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("TfmDocument"));
    setWindowTitle(QStringLiteral("Документ"));
    dialogs::applyDialogFont(this);

    // The query is owned by the dialog. It is keyed on ID and writes its changes to Documents.
    qDoc = new db::Query(this);
    qDoc->setObjectName(QStringLiteral("qDoc"));
    qDoc->setKeyFields(QStringLiteral("ID"));
    qDoc->setUpdateTable(QStringLiteral("Documents"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 8);
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);

    llDocGroup = makeLabel(QStringLiteral("Группа документа"), "llDocGroup", this);
    cbDocGroup = new QComboBox(this);
    cbDocGroup->setObjectName(QStringLiteral("cbDocGroup"));
    cbDocGroup->addItems({QStringLiteral("Документ-основание"),
                          QStringLiteral("Удостоверяющий документ"),
                          QStringLiteral("Схема расположения")});
    // No group is chosen until FormShow sets the one stored in the row.
    cbDocGroup->setCurrentIndex(-1);
    grid->addWidget(llDocGroup, 0, 0);
    grid->addWidget(cbDocGroup, 0, 1);

    llDocType = makeLabel(QStringLiteral("Тип документа"), "llDocType", this);
    edDocType = new QLineEdit(this);
    edDocType->setObjectName(QStringLiteral("edDocType"));
    // Read-only: the type is set only through bbDocType, so the shown text always matches the
    // hidden code.
    edDocType->setReadOnly(true);
    ui::holdWholeText(edDocType);  // its text becomes the document's name
    // The hidden label holds the chosen type's code; DocCode() reads it, and bbOkClick writes it
    // to Doc_Code.
    lbDocCode = makeLabel(QString(), "lbDocCode", this);
    lbDocCode->hide();
    bbDocType = makeToolButton("bbDocType", QStringLiteral("Выбрать тип документа"), this);
    bbDocType->setText(QStringLiteral("..."));
    auto* typeRow = new QHBoxLayout();
    typeRow->setSpacing(2);
    typeRow->addWidget(edDocType, 1);
    typeRow->addWidget(bbDocType);
    grid->addWidget(llDocType, 1, 0);
    grid->addLayout(typeRow, 1, 1);

    llDocName = makeLabel(QStringLiteral("Название документа"), "llDocName", this);
    edDocName = new ui::DbLineEdit(this);
    edDocName->setObjectName(QStringLiteral("edDocName"));
    bbDocName =
        makeToolButton("bbDocName", QStringLiteral("Создать неформализованное описание"), this);
    bbDocName->setIcon(dialogs::glyph(dialogs::Glyph::Edit));
    bbDocName->setIconSize(QSize(14, 14));
    auto* nameRow = new QHBoxLayout();
    nameRow->setSpacing(2);
    nameRow->addWidget(edDocName, 1);
    nameRow->addWidget(bbDocName);
    grid->addWidget(llDocName, 2, 0);
    grid->addLayout(nameRow, 2, 1);

    llDocSeries = makeLabel(QStringLiteral("Серия"), "llDocSeries", this);
    edDocSeries = new ui::DbLineEdit(this);
    edDocSeries->setObjectName(QStringLiteral("edDocSeries"));
    edDocSeries->setMinimumWidth(70);
    llDocNumber = makeLabel(QStringLiteral("№"), "llDocNumber", this);
    edDocNumber = new ui::DbLineEdit(this);
    edDocNumber->setObjectName(QStringLiteral("edDocNumber"));
    edDocNumber->setMinimumWidth(110);
    llDocDate = makeLabel(QStringLiteral("Дата выдачи"), "llDocDate", this);
    edDocDate = new ui::DbDateEdit(this);
    edDocDate->setObjectName(QStringLiteral("edDocDate"));
    edDocDate->setMinimumWidth(105);
    bbClearDate = makeToolButton("bbClearDate", QStringLiteral("Очистить дату"), this);
    bbClearDate->setIcon(dialogs::glyph(dialogs::Glyph::Clear));
    bbClearDate->setIconSize(QSize(12, 12));
    auto* numberRow = new QHBoxLayout();
    numberRow->setSpacing(6);
    numberRow->addWidget(edDocSeries, 2);
    numberRow->addSpacing(6);
    numberRow->addWidget(llDocNumber);
    numberRow->addWidget(edDocNumber, 3);
    numberRow->addSpacing(6);
    numberRow->addWidget(llDocDate);
    numberRow->addWidget(edDocDate, 2);
    // The negative spacing pulls the clear button closer to the date editor.
    numberRow->addSpacing(-4);
    numberRow->addWidget(bbClearDate);
    grid->addWidget(llDocSeries, 3, 0);
    grid->addLayout(numberRow, 3, 1);

    llDocIssue = makeLabel(QStringLiteral("Организация, выдавшая документ"), "llDocIssue", this);
    edDocIssue = new ui::DbLineEdit(this);
    edDocIssue->setObjectName(QStringLiteral("edDocIssue"));
    grid->addWidget(llDocIssue, 4, 0);
    grid->addWidget(edDocIssue, 4, 1);

    llFile = makeLabel(QStringLiteral("Образ документа"), "llFile", this);
    bbLoadFile = makeToolButton("bbLoadFile", QStringLiteral("Загрузить образ документа"), this);
    bbLoadFile->setIcon(dialogs::glyph(dialogs::Glyph::Load));
    bbLoadFile->setIconSize(QSize(16, 16));
    lbFileExt = makeLabel(kEmptyFile, "lbFileExt", this);
    lbFileExt->setMinimumWidth(72);
    // Viewing throws base::Error when the cell is gone, so it runs through dialogs::guarded, as
    // the buttons that can throw do; the two clear links are connected directly.
    lbViewFile =
        dialogs::makeLinkLabel(QStringLiteral("Просмотреть"), QStringLiteral("lbViewFile"), this,
                               [this] { dialogs::guarded(this, [this] { lbViewFileClick(); }); });
    lbClearFile = dialogs::makeLinkLabel(QStringLiteral("Очистить"), QStringLiteral("lbClearFile"),
                                         this, [this] { lbClearFileClick(); });
    edFileName = new QLineEdit(this);
    edFileName->setObjectName(QStringLiteral("edFileName"));
    // Limited to 255 characters; bbOkClick copies this text into File_Name.
    edFileName->setMaxLength(255);
    edFileName->setMinimumWidth(150);
    auto* fileRow = new QHBoxLayout();
    fileRow->setSpacing(8);
    fileRow->addWidget(bbLoadFile);
    fileRow->addWidget(lbFileExt);
    fileRow->addWidget(lbViewFile);
    fileRow->addWidget(lbClearFile);
    fileRow->addWidget(edFileName, 1);
    grid->addWidget(llFile, 5, 0);
    grid->addLayout(fileRow, 5, 1);

    llSign = makeLabel(QStringLiteral("Подпись документа"), "llSign", this);
    bbLoadSign =
        makeToolButton("bbLoadSign", QStringLiteral("Загрузить файл подписи документа"), this);
    bbLoadSign->setIcon(dialogs::glyph(dialogs::Glyph::Load));
    bbLoadSign->setIconSize(QSize(16, 16));
    lbSignState = makeLabel(kEmptyFile, "lbSignState", this);
    lbSignState->setMinimumWidth(72);
    lbClearSign = dialogs::makeLinkLabel(QStringLiteral("Очистить"), QStringLiteral("lbClearSign"),
                                         this, [this] { lbClearSignClick(); });
    auto* signRow = new QHBoxLayout();
    signRow->setSpacing(8);
    signRow->addWidget(bbLoadSign);
    signRow->addWidget(lbSignState);
    signRow->addWidget(lbClearSign);
    signRow->addStretch();
    grid->addWidget(llSign, 6, 0);
    grid->addLayout(signRow, 6, 1);

    layout->addLayout(grid);
    layout->addSpacing(6);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    bbOk = new QPushButton(QStringLiteral("&OK"), this);
    bbOk->setObjectName(QStringLiteral("bbOk"));
    bbOk->setDefault(true);
    bbCancel = new QPushButton(QStringLiteral("Отмена"), this);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    buttons->addWidget(bbOk);
    buttons->addWidget(bbCancel);
    layout->addLayout(buttons);

    // These editors are bound to qDoc fields. The group, type, file name, extension and signature
    // are not bound; bbOkClick writes them into their fields.
    edDocName->setField(qDoc, QStringLiteral("Doc_Name"));
    edDocSeries->setField(qDoc, QStringLiteral("Doc_Series"));
    edDocNumber->setField(qDoc, QStringLiteral("Doc_Number"));
    edDocDate->setField(qDoc, QStringLiteral("Doc_Date"));
    edDocIssue->setField(qDoc, QStringLiteral("Doc_Issue"));

    auto check = [this] { CheckDocumentInput(); };
    // loading_ is set while FormShow puts the stored group in place. Without it the change handler
    // would clear the type that was just loaded.
    connect(cbDocGroup, &QComboBox::currentIndexChanged, this, [this] {
        if (!loading_) {
            cbDocGroupChange();
        }
    });
    // Each of these edits recomputes the required marks and whether OK is enabled.
    connect(edDocName, &QLineEdit::textChanged, this, check);
    connect(edDocNumber, &QLineEdit::textChanged, this, check);
    connect(edDocDate, &QLineEdit::textChanged, this, check);
    connect(edFileName, &QLineEdit::textChanged, this, check);
    connect(bbDocType, &QToolButton::clicked, this,
            [this] { dialogs::guarded(this, [this] { bbDocTypeClick(); }); });
    connect(bbDocName, &QToolButton::clicked, this,
            [this] { dialogs::guarded(this, [this] { bbDocNameClick(); }); });
    connect(bbClearDate, &QToolButton::clicked, this,
            [this] { dialogs::guarded(this, [this] { bbClearDateClick(); }); });
    connect(bbLoadFile, &QToolButton::clicked, this,
            [this] { dialogs::guarded(this, [this] { bbLoadFileClick(); }); });
    connect(bbLoadSign, &QToolButton::clicked, this,
            [this] { dialogs::guarded(this, [this] { bbLoadSignClick(); }); });
    connect(bbOk, &QPushButton::clicked, this,
            [this] { dialogs::guarded(this, [this] { bbOkClick(); }); });
    // Cancel goes through done(), which lets the chosen files go and closes the query.
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);

    // bbOkClick asks dateBoxes_ whether to stay on a wrong date before it writes anything.
    dateBoxes_ = new dialogs::DateBoxes(this);
    // The width is fixed at 640 and the height is taken from the layout's own hint.
    resize(640, sizeHint().height());
}

TfmDocument::~TfmDocument() {
    dialogs::detachChildren(this);
    // Closes any chosen image or signature file still held open.
    AppliedStream.reset();
    AppliedSignStream.reset();
}

void TfmDocument::showEvent(QShowEvent* event) {
    // No larger than the screen, then centred on the owner as every dialog is.
    if (!event->spontaneous()) {
        // Spontaneous show events come from the window system; only the dialog's own show is
        // limited to the screen.
        ui::limitToScreen(this);
    }
    QDialog::showEvent(event);
    bbCancel->setFocus();
}

void TfmDocument::done(int result) {
    // Closing in any way lets the chosen files go and discards a row that was not posted.
    AppliedStream.reset();
    AppliedSignStream.reset();
    // Closing the query throws away an append or edit that was never posted.
    qDoc->close();
    QDialog::done(result);
}

// The chosen type's code, or an empty string when none is chosen.
QString TfmDocument::DocCode() const {
    return lbDocCode->text();
}

void TfmDocument::setDocType(const QString& code, const QString& text) {
    lbDocCode->setText(code);
    edDocType->setText(text);
    // Cursor at 0, so a long type name shows its beginning.
    edDocType->setCursorPosition(0);
}

// Needs dm and DocID set beforehand. It closes and reopens the query, so the same dialog can be
// shown again.
void TfmDocument::FormShow() {
    qDoc->close();
    qDoc->setConnection(dm->con);
    qDoc->setTransaction(dm->trWrite);
    qDoc->setSql(kDocSql);
    qDoc->paramByName(QStringLiteral("ID")).setValue(DocID);
    // A table another program rebuilt without its key hands out no ID: a new row takes one of
    // its own when it is stored.
    givesId_ = TableGivesId(*dm->con, QStringLiteral("Documents"));
    // The query fills ID itself only when the table hands out IDs; otherwise storeRow picks
    // NextFreeId for a new row.
    qDoc->setAutoIncrementField(givesId_ ? QStringLiteral("ID") : QString());
    qDoc->open();
    RequireRowAlone(*qDoc, QStringLiteral("Documents"), DocID);
    // An empty result means no row has this ID, so a new row is appended; otherwise the found row
    // is edited.
    isNew_ = qDoc->isEmpty();
    if (isNew_) {
        qDoc->append();
    } else {
        qDoc->edit();
    }

    const db::Field& type = qDoc->fieldByName(QStringLiteral("Doc_Type"));
    int group = -1;
    if (!type.isNull()) {
        bool ok = false;
        const int t = type.value().toInt(&ok);
        // Doc_Type 1..3 becomes combo index 0..2 (for example, 2 becomes index 1). A value that is
        // not a number or lies outside that range leaves no group chosen.
        group = ok && t >= 1 && t <= 3 ? t - 1 : -1;
    }
    loading_ = true;
    cbDocGroup->setCurrentIndex(group);
    loading_ = false;
    // An existing row that has a valid group keeps it; a new row, or one with no valid group, can
    // choose one.
    cbDocGroup->setEnabled(group < 0 || isNew_);

    const QString code = qDoc->fieldByName(QStringLiteral("Doc_Code")).asString();
    // The type's text is looked up in d_Documents by its code; an empty code shows nothing.
    setDocType(code, code.isEmpty()
                         ? QString()
                         : dm->GetContent(QStringLiteral("d_Documents"), QStringLiteral("ID"), code,
                                          QStringLiteral("Content"), false));

    // File_Size is null only when File_Obj is null, because SQLite's length of null is null. So a
    // null size means no stored image.
    AppliedState = qDoc->fieldByName(QStringLiteral("File_Size")).isNull()
                       ? TAppliedState::asEmpty
                       : TAppliedState::asApplied;
    lbFileExt->setText(qDoc->fieldByName(QStringLiteral("File_Ext")).asString());
    edFileName->setText(qDoc->fieldByName(QStringLiteral("File_Name")).asString());

    // The signature is read with the row, unlike the image; only whether it is null matters here.
    if (qDoc->fieldByName(QStringLiteral("File_Sign")).isNull()) {
        AppliedSignState = TAppliedState::asEmpty;
    } else {
        AppliedSignState = TAppliedState::asApplied;
        lbSignState->setText(kSignature);
    }
    // Marks and link states are computed once the whole row is shown.
    CheckDocumentInput();
}

// Refreshes the file and signature labels and links from their states, then marks each required
// label Given or Missing. OK is enabled only when no label is Missing.
void TfmDocument::CheckDocumentInput() {
    if (checking_) {
        // Set first so that re-entry is cut off while the checks below run.
        return;  // clearing the file name below reports a change of its own
    }
    checking_ = true;
    // An empty image clears its extension label and name field; clearing the field fires
    // textChanged, which the checking_ guard turns away.
    if (AppliedState == TAppliedState::asEmpty) {
        lbFileExt->setText(kEmptyFile);
        edFileName->clear();
    }
    // Only a stored image can be viewed, since a chosen file has no cell yet; Clear works for a
    // stored image and a chosen one alike.
    lbViewFile->setEnabled(AppliedState == TAppliedState::asApplied);
    lbClearFile->setEnabled(AppliedState != TAppliedState::asEmpty);
    if (AppliedSignState == TAppliedState::asEmpty) {
        lbSignState->setText(kEmptyFile);
    }
    lbClearSign->setEnabled(AppliedSignState != TAppliedState::asEmpty);

    using dialogs::LabelMark;
    auto given = [](bool ok) { return ok ? LabelMark::Given : LabelMark::Missing; };
    const int group = cbDocGroup->currentIndex();
    dialogs::setLabelMark(llDocGroup, given(group >= 0));
    dialogs::setLabelMark(llDocType, given(!DocCode().isEmpty()));
    // Groups 0 and 1 need a name, a number and a date but no image. Group 2 needs only the image.
    // With no group chosen, these labels stay Normal.
    if (group == 0 || group == 1) {
        dialogs::setLabelMark(llDocName, given(!edDocName->text().isEmpty()));
        dialogs::setLabelMark(llDocNumber, given(!edDocNumber->text().isEmpty()));
        dialogs::setLabelMark(llDocDate, given(hasDigits(edDocDate->text())));
        dialogs::setLabelMark(llFile, LabelMark::Normal);
    } else {
        dialogs::setLabelMark(llDocName, LabelMark::Normal);
        dialogs::setLabelMark(llDocNumber, LabelMark::Normal);
        dialogs::setLabelMark(llDocDate, LabelMark::Normal);
        // lbClearFile was enabled above exactly when an image is stored or chosen, so it stands
        // for "an image is given".
        dialogs::setLabelMark(llFile,
                              group == 2 ? given(lbClearFile->isEnabled()) : LabelMark::Normal);
    }
    // Only Missing blocks OK. For example, group 2 with no image marks llFile Missing, and OK
    // stays disabled.
    bool ok = true;
    for (QLabel* l : {llDocGroup, llDocType, llDocName, llDocNumber, llDocDate, llFile}) {
        ok = ok && dialogs::labelMark(l) != LabelMark::Missing;
    }
    bbOk->setEnabled(ok);
    checking_ = false;
}

void TfmDocument::cbDocGroupChange() {
    // Another group has other types: the type is chosen again from its list.
    setDocType(QString(), QString());
    CheckDocumentInput();
}

void TfmDocument::bbDocTypeClick() {
    QVariant code = DocCode();
    // Combo index + 1 is the Doc_Type value used as the filter parameter, so only that group's
    // types are listed; with no group the value is 0.
    const int group = cbDocGroup->currentIndex() + 1;
    if (SprSelect(this, QStringLiteral("Выбрать тип документа"), *dm,
                  QStringLiteral("Select ID, Content From d_Documents"), QStringLiteral("ID"), code,
                  QStringLiteral("Doc_Type = :Doc_Type"), QStringLiteral("Content"),
                  QStringLiteral("Content"), {400}, 1, false, {}, {group})) {
        // SprSelect wrote the chosen ID into code; the type text is looked up again for it.
        const QString chosen = code.toString();
        setDocType(chosen, dm->GetContent(QStringLiteral("d_Documents"), QStringLiteral("ID"),
                                          chosen, QStringLiteral("Content"), false));
    }
    // Runs even when the choice was cancelled.
    CheckDocumentInput();
}

void TfmDocument::bbDocNameClick() {
    // Copies the type's text into Doc_Name; the bound editor shows it, and its textChanged runs
    // the check as well.
    qDoc->fieldByName(QStringLiteral("Doc_Name")).setValue(edDocType->text());
    CheckDocumentInput();
}

void TfmDocument::bbClearDateClick() {
    // Clearing the field empties the bound date editor, so the date's label turns Missing in
    // groups 0 and 1.
    qDoc->fieldByName(QStringLiteral("Doc_Date")).clear();
    CheckDocumentInput();
}

void TfmDocument::bbLoadFileClick() {
    const QString name = ui::services().openFileNameWithSuffix(
        this, QStringLiteral("Открыть образ документа"), QString(),
        QStringLiteral("Документы (*.pdf *.zip);;PDF документ (*.pdf);;ZIP документ (*.zip);;"
                       "Все файлы (*)"),
        QStringLiteral("pdf"));
    if (name.isEmpty()) {
        return;
    }
    // The file is opened before any state changes, so a refused file throws and leaves the earlier
    // image, signature and state untouched.
    std::unique_ptr<QFile> chosen = openForReading(name);
    // A signature signs the image it was made for: the one being replaced takes its signature
    // with it, whether stored or chosen a moment ago in this dialog. Only a signature chosen
    // while there was no image at all waits for the image chosen now.
    if (AppliedSignState == TAppliedState::asApplied ||
        (AppliedSignState == TAppliedState::asChanged && AppliedState != TAppliedState::asEmpty)) {
        // For example, a stored signature is dropped when a new image is chosen, while a signature
        // chosen with no image present stays with this image.
        AppliedSignStream.reset();
        AppliedSignState = TAppliedState::asEmpty;
    }
    // Replacing the pointer closes any file chosen earlier.
    AppliedStream = std::move(chosen);
    AppliedState = TAppliedState::asChanged;
    const QFileInfo info(name);
    // The suffix, cut to 10 characters and upper-cased, becomes the extension: "scan.pdf" gives
    // "PDF". The name is kept without its directory.
    lbFileExt->setText(info.suffix().left(10).toUpper());
    edFileName->setText(info.fileName());
    CheckDocumentInput();
}

void TfmDocument::bbLoadSignClick() {
    const QString name = ui::services().openFileNameWithSuffix(
        this, QStringLiteral("Открыть образ документа"), QString(),
        QStringLiteral("Файл подписи (*.sig)"), QStringLiteral("sig"));
    if (name.isEmpty()) {
        return;
    }
    // A file refused keeps the one chosen before.
    AppliedSignStream = openForReading(name);
    // Choosing a signature does not change the image's state.
    AppliedSignState = TAppliedState::asChanged;
    lbSignState->setText(kSignature);
    CheckDocumentInput();
}

void TfmDocument::lbClearFileClick() {
    // With nothing to clear, no question is asked.
    if (AppliedState == TAppliedState::asEmpty ||
        ui::services().message(this, ui::kCaptionWarning, kClearQuestion, ui::Buttons::YesNo) !=
            ui::Answer::Yes) {
        return;
    }
    AppliedStream.reset();
    AppliedState = TAppliedState::asEmpty;
    // A signature without its image signs nothing.
    AppliedSignStream.reset();
    AppliedSignState = TAppliedState::asEmpty;
    CheckDocumentInput();
}

void TfmDocument::lbClearSignClick() {
    if (AppliedSignState == TAppliedState::asEmpty ||
        ui::services().message(this, ui::kCaptionWarning, kClearQuestion, ui::Buttons::YesNo) !=
            ui::Answer::Yes) {
        return;
    }
    AppliedSignStream.reset();
    AppliedSignState = TAppliedState::asEmpty;
    CheckDocumentInput();
}

void TfmDocument::lbViewFileClick() {
    // Only a stored image can be viewed; the link is disabled otherwise, and this check repeats
    // that rule.
    if (AppliedState != TAppliedState::asApplied) {
        return;
    }
    // The copy is named so that the opener shows it, never runs it; a name that says
    // otherwise is refused before a byte is written.
    const QString name = ViewCopyName(qDoc->fieldByName(QStringLiteral("File_Name")).asString(),
                                      qDoc->fieldByName(QStringLiteral("File_Ext")).asString());
    // The copy is written straight from the stored cell, a piece at a time; the row is found
    // by its ID, which in a dictionary another program rebuilt need not be its rowid.
    db::BlobReader scan(*dm->con, QStringLiteral("Documents"), QStringLiteral("File_Obj"),
                        QStringLiteral("ID"), qDoc->fieldByName(QStringLiteral("ID")).value());
    // isNull means the row or its cell is gone, or the cell was emptied after the row was read.
    if (scan.isNull()) {
        throw base::Error(QStringLiteral("Образ документа \"%1\" не открыт для просмотра: "
                                         "документ удален или его образ очищен другой "
                                         "программой.")
                              .arg(name));
    }
    // The copy is written piece by piece from the cell; the path of the written file is returned.
    const QString file = WritePrivateTempFile(
        name, [&scan](char* buffer, qint64 max) { return scan.read(buffer, max); });
    // Shown by the platform's external opener, not inside the dialog.
    ui::services().openExternally(file);
}

void TfmDocument::bbOkClick() {
    // OK can be triggered while disabled (for example as the default button), so the enabled state
    // is checked again. A date the date boxes reject also stops the write here.
    if (!bbOk->isEnabled() || dateBoxes_->stayOnWrongDate()) {
        return;
    }
    // Combo index + 1 goes back to Doc_Type: index 2 is stored as 3.
    qDoc->fieldByName(QStringLiteral("Doc_Type")).setValue(cbDocGroup->currentIndex() + 1);
    qDoc->fieldByName(QStringLiteral("Doc_Code")).setValue(DocCode());
    db::Field& ext = qDoc->fieldByName(QStringLiteral("File_Ext"));
    db::Field& name = qDoc->fieldByName(QStringLiteral("File_Name"));
    // The image goes by a statement of its own in the post's transaction; it is prepared and
    // bound first, so that a file larger than the database takes is refused before anything is
    // written.
    db::Statement image;
    // -1 with an invalid statement means no image is to be written.
    qint64 imageSize = -1;
    switch (AppliedState) {
        case TAppliedState::asEmpty:
            ext.clear();
            name.clear();
            break;
        case TAppliedState::asChanged:
            // The size is taken once, here: the zeros bound below reserve exactly that many bytes,
            // and fillBlob later fills them.
            imageSize = AppliedStream->size();
            image = db::Statement(dm->con->handle(),
                                  QByteArrayView("Update Documents Set File_Obj = ?1 Where ID = "
                                                 "?2 Returning rowid"));
            // Returning rowid gives the rows the update actually touched; fillBlob writes into
            // those rows.
            image.bindZeros(1, imageSize);
            ext.setValue(lbFileExt->text());
            name.setValue(edFileName->text());
            break;
        case TAppliedState::asApplied:
            // The stored image under the name typed over it: the name its attachment gets.
            if (edFileName->text() != name.asString()) {
                name.setValue(edFileName->text());
            }
            break;
    }
    db::Field& sign = qDoc->fieldByName(QStringLiteral("File_Sign"));
    switch (AppliedSignState) {
        case TAppliedState::asEmpty:
            sign.clear();
            break;
        case TAppliedState::asChanged:
            // The signature is read whole into its field, unlike the image, and is posted with the
            // row.
            sign.setValue(readWhole(*AppliedSignStream));
            break;
        case TAppliedState::asApplied:
            // A stored signature stays in its field unchanged.
            break;
    }
    // storeRow throws on any failure, so the dialog is accepted only after a commit.
    storeRow(image, imageSize);
    accept();
}

void TfmDocument::storeRow(db::Statement& image, qint64 imageSize) {
    // What the person entered, to be put back into the buffer when the image cannot be stored
    // after the row was: the transaction takes the row back, and the dialog stays as it was.
    std::vector<std::pair<int, QVariant>> entered;
    // Read-only, computed and auto-increment fields are skipped, so only values the person could
    // set are put back.
    for (int i = 0; i < qDoc->fieldCount(); ++i) {
        const db::Field& f = qDoc->field(i);
        if (!f.isReadOnly() && !f.isComputed() && !f.isAutoIncrement()) {
            entered.emplace_back(i, f.value());
        }
    }
    db::Transaction& tr = *dm->trWrite;
    // Every write below happens in this transaction; the catch rolls it back on any exception.
    tr.start();
    bool posted = false;
    try {
        // Every write below finds the row by its ID: it must still name the row alone (another
        // program may have rebuilt the table meanwhile), checked in the writes' transaction.
        if (!isNew_) {
            db::Statement rows(dm->con->handle(),
                               QByteArrayView("Select Count(*) From Documents Where ID = ?1"));
            rows.bind(1, qDoc->fieldByName(QStringLiteral("ID")).value());
            rows.step();
            // More than one row with this ID would have every write by ID hit all of them, so
            // nothing is written.
            if (rows.int64(0) > 1) {
                throw severalDocuments(dm->con->fileName(),
                                      qDoc->fieldByName(QStringLiteral("ID")).asInteger());
            }
        } else if (!givesId_) {
            // A new row in a table that hands out no ID gets the next free one inside this
            // transaction.
            qDoc->fieldByName(QStringLiteral("ID")).setValue(NextFreeId(*dm->con,
                                                                        QStringLiteral("Documents")));
        }
        // Runs for an existing row whose image was chosen anew or cleared; a stored image that is
        // kept is left alone.
        if (!isNew_ && AppliedState != TAppliedState::asApplied) {
            // The image that goes is dropped first: SQLite writes a changed row whole, and the
            // post would read a large scan into memory to write it back unchanged.
            db::Statement drop(
                dm->con->handle(),
                QByteArrayView("Update Documents Set File_Obj = Null Where ID = ?1"));
            drop.bind(1, qDoc->fieldByName(QStringLiteral("ID")).value());
            drop.run();
        }
        // From here on the buffer has been posted, so the catch has to rebuild it.
        qDoc->post();
        posted = true;
        // The ID is read after the post, so a new row has the ID it was given.
        const qint64 id = qDoc->fieldByName(QStringLiteral("ID")).asInteger();
        if (image.isValid()) {
            // ?2 is bound only now, because a new row's ID is known only after the post.
            image.bindInt64(2, id);
            std::vector<qint64> rows;
            // Each result row is the rowid of one updated row; stepping continues until the
            // statement is done.
            while (image.step()) {
                rows.push_back(image.int64(0));
            }
            image.reset();
            if (rows.empty()) {
                // Another program's trigger passed the image over: nothing may seem stored.
                throw base::Error(QString::fromUtf8(db::kChangeIgnored));
            }
            if (rows.size() > 1) {
                throw severalDocuments(dm->con->fileName(), id);
            }
            // Exactly one rowid remains here. fillBlob writes imageSize bytes from the chosen file
            // into it, piece by piece.
            for (const qint64 row : rows) {
                db::fillBlob(*dm->con, QStringLiteral("Documents"), QStringLiteral("File_Obj"), row,
                             imageSize, readPieces(*AppliedStream));
            }
        }
        tr.commit();
        // DocID changes only after the commit, so a failure leaves the caller's ID as it was.
        DocID = id;
    } catch (...) {
        // Rolled back only when still active, for example when the commit itself has not ended it.
        if (tr.isActive()) {
            tr.rollback();
        }
        // Before the post the buffer still holds the entries; only after it does the buffer need
        // rebuilding.
        if (posted) {
            reopenWith(entered);
        }
        // The original failure reaches the guarded handler.
        throw;
    }
}

// Reopens the query with its ID parameter unchanged. It appends again for a new row, or when the
// row is gone after the rollback, and edits otherwise, then writes back each entered value.
void TfmDocument::reopenWith(const std::vector<std::pair<int, QVariant>>& entered) {
    try {
        qDoc->close();
        qDoc->open();
        if (isNew_ || qDoc->isEmpty()) {
            qDoc->append();
        } else {
            qDoc->edit();
        }
        for (const auto& [field, value] : entered) {
            // Only values that differ are set, so fields that already match are not touched.
            if (qDoc->field(field).value() != value) {
                qDoc->field(field).setValue(value);
            }
        }
    } catch (const std::exception&) {
        // The failure that brought us here is the one to tell.
    }
}
