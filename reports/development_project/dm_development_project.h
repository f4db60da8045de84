#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/report/dataset.h"
#include "platform/report/query_dataset.h"
#include "reports/development_project/section_catalog.h"

class TdmFDac;
namespace db {
class Query;
class UpdateSql;
}  // namespace db

// The section queries of the module, by the name after their leading "q" (the catalogue's
// names, in page order).
#define POL_SECTION_QUERIES(X)                                                                     \
    X(ListQTUnit)                                                                                  \
    X(LandPlots)                                                                                   \
    X(DSPurp)                                                                                      \
    X(AvTaxRates) X(ForPlanLanPlot) X(ProtNatAr) X(Contam) X(RareAn) X(Survey) X(Encumb) X(ObjLoc) \
        X(ObjVol) X(FireChar) X(WaterChar) X(FirePrev) X(FireEq) X(Prev) X(Foci) X(DamDth)         \
            X(Sanit) X(RaCont) X(RaTax) X(ArNeedRef) X(LandCat) X(AvAnVol) X(Refor) X(ForCare)     \
                X(ArForCare) X(Prot) X(WoodVol) X(WoodAgriVol) X(WoodLoc) X(WoodAgriLoc)           \
                    X(ResinVol) X(ResinLoc) X(NonTmbVol) X(NonTmbLoc) X(FoodVol) X(FoodLoc)        \
                        X(HuntVol) X(HuntMes) X(AgriVol) X(AgriMes) X(FishChr) X(FishLoc)          \
                            X(ResChr) X(ResMes) X(RecTree) X(RecCLoc) X(RecNLoc) X(RecVol)         \
                                X(PlanChr) X(PlanLoc) X(NurChr) X(NurLoc) X(PlGrChr) X(PlGrMes)    \
                                    X(GeoChr) X(GeoLoc) X(GeoVol) X(GeoMes) X(HydChr) X(HydLoc)    \
                                        X(HydVol) X(LinChr) X(LinLoc) X(LinVol) X(TimChr)          \
                                            X(TimLoc) X(TimVol) X(SurChr)

// The data module of the forest development project: the header query, the section structure,
// the introduction and comments, the contract list and one editing query per section table
// (the section catalogue, section_catalog.h), each with its update statements and its report
// dataset. Every edit posts straight into the project database.
//
// Ownership: a QObject owned by AOwner (the dialog); it creates its own TdmFDac `dm` with the
// same owner before its components, so that they run on dm's connection. Report datasets are
// owned by the module. Threads: the creating thread only.
class TdmDevelopmentProject : public QObject {
    Q_OBJECT
  public:
    // a_handle: owner window of message boxes; a_path: the application folder as passed;
    // a_dbfile: the project database file. Connects nothing; every dataset is closed.
    TdmDevelopmentProject(QObject* AOwner, std::uintptr_t a_handle, const QString& a_path,
                          const QString& a_dbfile);
    ~TdmDevelopmentProject() override;

    TdmFDac* dm = nullptr;

    // The header (the one ForestDevelopmentProject row) with its display texts.
    db::Query* qDevPrj = nullptr;
    db::UpdateSql* qDevPrjUSQL = nullptr;
    // The section structure: ID, BeforeTable, Table_Number, Id_Table, AfterTable by ID. Only
    // the two texts are edited; rows are neither inserted nor deleted through it.
    db::Query* qStruct = nullptr;
    // The sections with content (Table_Number > 0), texts never empty (a blank instead); open
    // only while printing.
    db::Query* qStructRep = nullptr;
    // Introduction and comments: ID and Content (one paragraph per row).
    db::Query* qIntro = nullptr;
    db::UpdateSql* qIntroUSQL = nullptr;
    db::Query* qComm = nullptr;
    db::UpdateSql* qCommUSQL = nullptr;
    // The contract candidates (Documents of Doc_Type 1 or 2): ID, Content. Read-only.
    db::Query* qDocList = nullptr;

#define POL_DECLARE_QUERY(n) db::Query* q##n = nullptr;
    POL_SECTION_QUERIES(POL_DECLARE_QUERY)
#undef POL_DECLARE_QUERY

    // The section query of a catalogue entry / by its name ("qListQTUnit"); nullptr when none.
    db::Query* SectionQuery(const pol::SectionTable& t) const;
    db::Query* SectionQuery(const QString& name) const;
    // Every section query, in catalogue order.
    const std::vector<db::Query*>& SectionQueries() const {
        return sectionQueries_;
    }

    // The report datasets (frPolHdr, frPolIntro, frStruct, fr + section name) under their names.
    const report::DataSources& ReportSources() const {
        return sources_;
    }

    // Dataset events (bound by the constructor).
    void qAfterPost(db::Query& DataSet);
    void qAfterDelete(db::Query& DataSet);
    void qAvAnVolBeforeInsert(db::Query& DataSet);
    void qFireCharBeforePost(db::Query& DataSet);

    // The statement texts of the fixed queries.
    static QString DevPrjSelectSql();
    static QString StructSelectSql();
    static QString StructRepSelectSql();
    static QString DocListSelectSql();

  private:
    void addDataset(const QString& name, db::Query* q);

    std::vector<db::Query*> sectionQueries_;
    QHash<QString, db::Query*> byName_;
    std::vector<std::unique_ptr<report::QueryDataset>> datasets_;
    report::DataSources sources_;
};
