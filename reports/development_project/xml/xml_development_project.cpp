#include "reports/development_project/xml/xml_development_project.h"

#include "core/attachment_files.h"
#include "core/dac/dm_fdac.h"
#include "core/dac/stored_files.h"
#include "core/product.h"
#include "core/routines.h"
#include "platform/base/format.h"
#include "platform/db/field.h"
#include "platform/ui/services.h"
#include "platform/xml/schema.h"
#include "reports/development_project/xml/writer.h"
#include "reports/xml_common/show_findings.h"
#include "reports/xml_common/xml_tags.h"

namespace {

const QString kRoot = QStringLiteral("forestDevelopmentProject");

// The document element with every namespace the sections use, declared once at the root.
QString rootLiteral() {
    const QString base = kAgencyNamespaceBase + QStringLiteral("/xmlns/");
    const struct {
        const char* prefix;
        const char* path;
    } spaces[] = {
        {"ct", "cTypes/4.5"},
        {"st", "sTypes/4.4"},
        {"cm", "commonType/5.2.1"},
        {"it", "infoType/5.2.1"},
        {"dsp", "distributionSpecialPurposeType/5.2.1"},
        {"atr", "averageTaxationRatesType/5.2.1"},
        {"mt", "measuresType/5.2.1"},
        {"cfct", "characteristicFireClassesType/5.2.1"},
        {"pt", "preventionType/5.2.1"},
        {"afc", "areaForestCareType/5.2.1"},
        {"san", "sanitaryRecreationalMeasuresType/5.2.1"},
        {"rp", "reforestationPlanType/5.2.1"},
        {"fu", "forestUseType/5.2.1"},
        {"lcw", "locationCuttingsWoodType/5.2.1"},
        {"vcw", "volumeCuttingsWoodType/5.2.1"},
        {"of", "objectsForestType/5.2.1"},
    };
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<") + kRoot +
                   QStringLiteral(" xmlns:xsi=\"") + xml::kXsiNamespace +
                   QStringLiteral("\" xmlns:xs=\"") + xml::kXsNamespace +
                   QStringLiteral("\" xmlns=\"") + DevelopmentProjectNamespace() + QLatin1Char('"');
    for (const auto& s : spaces) {
        text += QStringLiteral(" xmlns:") + QString::fromLatin1(s.prefix) + QStringLiteral("=\"") +
                base + QString::fromLatin1(s.path) + QLatin1Char('"');
    }
    return text + QStringLiteral("/>");
}

}  // namespace

QString DevelopmentProjectXsd() {
    return QStringLiteral(
        "Схемы/forestry/forestDevelopmentProject/5.2.1/forestDevelopmentProject.xsd");
}

QString DevelopmentProjectNamespace() {
    return kAgencyNamespaceBase + QStringLiteral("/xmlns/forestDevelopmentProject/5.2.1");
}

TXmlDevelopmentProject::TXmlDevelopmentProject(TdmFDac& dm, qint64 headerId)
    : DocGUID(NewGuidStr()), dm_(dm), headerId_(headerId) {}

QString TXmlDevelopmentProject::proposedName() const {
    return base::format(QStringLiteral("forestDevelopmentProject_%s"), {DocGUID});
}

QWidget* TXmlDevelopmentProject::owner() const {
    return dm_.ownerWindow();
}

TXmlDevelopmentProject::~TXmlDevelopmentProject() = default;

bool TXmlDevelopmentProject::CreateXml(const QString& chosen) {
    if (chosen.isEmpty()) {
        return false;
    }
    findings_.reset();
    TabNo = 0;
    // Numbers become text through one routine that always writes '.': nothing of the
    // process's number formatting needs switching here.
    // The document and every file it names are read from one state of the project.
    const ExportSnapshot snapshot(dm_);
    // A stored text of another code page reaches the tag routines as it is stored, to be told.
    const db::KeepStoredBytes keep;
    // The chosen name is the folder; MakeDir creates its last level.
    QString folder = chosen;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    xmlcommon::makeDir(folder, findings_);
    XmlPath = folder + QLatin1Char('/');
    imgPath = XmlPath + QStringLiteral("files/");
    xmlcommon::makeDir(XmlPath + QStringLiteral("files"), findings_);

    // The document and its attachments replace an earlier run's files as one.
    ExportFiles out(XmlPath);
    exportFiles = &out;
    struct Forget {
        ExportFiles*& files;
        ~Forget() { files = nullptr; }
    } forget{exportFiles};

    dm_.xml.setContent(rootLiteral());
    dm_.xml.setEncoding(QStringLiteral("UTF-8"));
    devproject::Writer writer(*this, dm_, headerId_);
    writer.build(dm_.xml.root());

    const QString name = kRoot + QStringLiteral(".xml");
    out.stage(name, dm_.xml.toBytes());
    out.commit();
    XmlFile = XmlPath + name;
    return true;
}

QString TXmlDevelopmentProject::CheckXml(const QString& xsdName) const {
    const QStringList reasons = xml::validate(XmlFile, xsdName);
    if (reasons.isEmpty()) {
        return QString();
    }
    return QStringLiteral("Ошибка XML-файла:\r\n") + XmlFile + QStringLiteral("\r\n\r\n") +
           devproject::wrapReason(reasons.first());
}

DevelopmentProjectXmlResult RunDevelopmentProjectXml(TdmFDac& dm, qint64 headerId, QWidget* owner) {
    if (owner == nullptr) {
        owner = dm.ownerWindow();
    }
    TXmlDevelopmentProject writer(dm, headerId);
    const QString target =
        ui::services().saveFileName(writer.owner(), QString(), writer.proposedName(), QString());
    // The writer's findings, in the module window's boxes, once its read of the project ended.
    if (!xmlcommon::exportThenShowFindings(writer.findings(), writer.owner(),
                                           [&] { return writer.CreateXml(target); })) {
        return DevelopmentProjectXmlResult::Cancelled;
    }
    return xmlcommon::validateThenTell(
               writer.CheckOK, owner,
               [&] { return writer.CheckXml(dm.AppPath + DevelopmentProjectXsd()); })
               ? DevelopmentProjectXmlResult::Written
               : DevelopmentProjectXmlResult::WrittenWithErrors;
}
