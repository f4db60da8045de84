// The attachment, name, identity document, address, subject and common report classes, reached
// as the writers reach them: from a report header and its attachments.

#include <gtest/gtest.h>

#include "reports/federal_305/binding/i_xml_forestFireSecurity_3_0_5.h"
#include "reports/federal_305/binding/namespaces.h"
#include "reports/federal_305/binding/tests/shape.h"

namespace {

using namespace fgis;
using bindingtest::shape;

// Each case gets a fresh fire-security report. Because header is declared after root, it is
// initialised after it, so the header read goes through a root that already exists.
struct Doc {
    std::shared_ptr<forestFireSecurity_3_0_5::IXMLForestFireSecurityType> root =
        forestFireSecurity_3_0_5::NewFireSecurityDocument();
    // Reading header() here creates the header element under the root, as every header shape below
    // shows. Later reads of header children nest inside it.
    forestFireSecurity_3_0_5::IXMLForestFireSecurityType_header* header = root->header();
};

// One attachment with an id, a file and three signatures. The checks cover the count, zero-based
// indexing, the stable list object, the serialised shape, the child namespace and where an
// appended attachment lands.
TEST(AttachmentTypes, AttachmentWithFileAndSignatures) {
    Doc d;
    IXMLAttachmentListType* list = d.root->attachments();
    IXMLAttachmentType* a = list->add();
    a->setId("ID_1");
    IXMLAttachmentFileType* file = a->file();
    file->setFileURI("plan.pdf");
    file->setMd5sum("0123");
    // The loop adds three signature files named sig1 to sig3. Since item() is zero-based, item(2)
    // is the third one, plan.pdf.sig3.
    for (int i = 1; i <= 3; ++i) {
        IXMLAttachmentFileType* sig = a->signature()->add();
        sig->setFileURI(QStringLiteral("plan.pdf.sig%1").arg(i));
    }
    EXPECT_EQ(a->signature()->count(), 3);
    EXPECT_EQ(a->signature()->item(2)->fileURI(), "plan.pdf.sig3");
    // The signature list object lives with the attachment.
    EXPECT_EQ(a->signature(), a->signature());
    // The attachments element is bare, so it sits in the report namespace, while everything inside
    // carries the attach prefix. Each signature is its own element directly in the attachment,
    // with no wrapper.
    EXPECT_EQ(shape(list->element()),
              "attachments[attach:attachment[attach:id=ID_1,"
              "attach:file[attach:fileURI=plan.pdf,attach:md5sum=0123],"
              "attach:signature[attach:fileURI=plan.pdf.sig1],"
              "attach:signature[attach:fileURI=plan.pdf.sig2],"
              "attach:signature[attach:fileURI=plan.pdf.sig3]]]");
    // The child is looked up by its qualified name. Its namespace comes from the attach
    // declaration on the report root.
    const xml::Element id = a->element().firstChild("attach:id");
    EXPECT_EQ(id.namespaceUri(), kNsAttachment);
    // Appended attachments go last.
    IXMLAttachmentType* b = list->add();
    EXPECT_EQ(list->element().children().last(), b->element());
}

// Children appear in the order they are first read or written. Here signature is touched before
// file, so it comes first, and inside file md5sum is set before fileURI.
TEST(AttachmentTypes, OrderFollowsFirstTouch) {
    Doc d;
    IXMLAttachmentType* a = d.root->attachments()->add();
    a->signature()->add();  // before the file has been touched
    IXMLAttachmentFileType* file = a->file();
    file->setMd5sum("m");
    file->setFileURI("u");
    // Setting an empty text still creates the element, which the shape shows as a bare attach:desc
    // with no value.
    a->setDesc("");  // an empty text gives an empty element
    EXPECT_EQ(shape(a->element()),
              "attach:attachment[attach:signature,attach:file[attach:md5sum=m,"
              "attach:fileURI=u],attach:desc]");
    // Inserting a signature counts every child of the attachment.
    a->signature()->insert(1)->setFileURI("s0");
    // The insert index counts all of the attachment's children, not just signatures. With
    // signature, file, desc present, index 1 puts the new signature between the old one and file.
    // Among signatures alone it is item 1, so count becomes 2.
    EXPECT_EQ(a->element().children().at(1).name(), "attach:signature");
    EXPECT_EQ(a->signature()->count(), 2);
    EXPECT_EQ(a->signature()->item(1)->fileURI(), "s0");
}

// The Organization alternative of partner lives in the common report namespace, while its own
// fields come from the subject namespace.
TEST(CommonReportTypes, OrganisationAsForestUser) {
    Doc d;
    IXMLTypeiiOrganizationType* org = d.header->partner()->Organization();
    // The quotes and ampersand appear raw in the shape and read back unchanged through nameFull().
    org->setNameFull("ООО \"Лес & Ко\"");
    org->setInn("7701234567");
    (void)org->legalAddress();  // read, never written: present and empty
    org->setPhone("123");
    EXPECT_EQ(shape(d.header->partner()->element()),
              "partner[comR:Organization[sub:nameFull=ООО \"Лес & Ко\",sub:inn=7701234567,"
              "sub:legalAddress,sub:phone=123]]");
    // Three levels, three namespaces: the partner is in the report namespace, Organization in
    // common report, and inn in subject.
    EXPECT_EQ(org->element().namespaceUri(), kNsCommonReport);
    EXPECT_EQ(org->element().firstChild("sub:inn").namespaceUri(), kNsSubject);
    EXPECT_EQ(d.header->partner()->element().namespaceUri(), kNsForestFireSecurity);
    EXPECT_EQ(org->nameFull(), "ООО \"Лес & Ко\"");
}

// These header children of common report types are bare in the shape, so they lie in the report
// namespace. Their fields are comR, and the parts of a person's name are cmplx.
TEST(CommonReportTypes, SignerPeriodAndContract) {
    Doc d;
    IXMLPeriodType* period = d.header->period();
    period->setBegin("2024-01-01");
    IXMLSignerDataType* signer = d.header->signerData();
    IXMLEmployeeType* emp = signer->employee();
    IXMLPersonNameType* name = emp->fullName();
    name->setLast("Иванов");
    name->setFirst("Иван");
    name->setMiddle("Иванович");
    emp->setPost("директор");
    signer->setDate("2024-04-05");
    IXMLContractType* contract = d.header->contract();
    contract->setType("1");
    contract->setNumber("15");
    contract->setDate("2020-02-03");
    contract->setRegistrationNumber("R-1");
    EXPECT_EQ(shape(d.header->element()),
              "header[period[comR:begin=2024-01-01],"
              "signerData[comR:employee[comR:fullName[cmplx:last=Иванов,cmplx:first=Иван,"
              "cmplx:middle=Иванович],comR:post=директор],comR:date=2024-04-05],"
              "contract[comR:type=1,comR:number=15,comR:date=2020-02-03,"
              "comR:registrationNumber=R-1]]");
    EXPECT_EQ(name->element().firstChild("cmplx:last").namespaceUri(), kNsComplex);
    EXPECT_EQ(signer->date(), "2024-04-05");
    // This read comes after the shape above, so that shape lacks comR:date. Reading it still adds
    // an empty element under employee, which the next line confirms.
    EXPECT_EQ(emp->date(), "");  // a read makes the element, empty
    EXPECT_FALSE(emp->element().firstChild("comR:date").isNull());
}

// personDocumentIdentity is absent until something reads it. Its own fields then fall in the
// document namespace.
TEST(SubjectTypes, PrivatePersonWithIdentityDocument) {
    Doc d;
    IXMLTypeivPrivatePersonType* p = d.header->partner()->PrivatePerson();
    p->name()->setLast("Петров");
    p->setBirthDate("1980-05-06");
    EXPECT_TRUE(p->element().firstChild("sub:personDocumentIdentity").isNull());
    IXMLPersonDocumentIdentityType* doc = p->personDocumentIdentity();
    // Right after the read it exists, with no text and no children.
    EXPECT_EQ(shape(doc->element()), "sub:personDocumentIdentity");
    IXMLTypesIdentityDocKindEType* kind = doc->typesIdentityDoc();
    kind->setCode("21");
    kind->setValue("Паспорт");
    doc->setSeries("4500");
    doc->setNumber("123456");
    doc->setIssueDate("2001-01-01");
    p->setInn("500100732259");
    EXPECT_EQ(shape(p->element()),
              "comR:PrivatePerson[sub:name[cmplx:last=Петров],sub:birthDate=1980-05-06,"
              "sub:personDocumentIdentity[doc:typesIdentityDoc[doc:code=21,doc:value=Паспорт],"
              "doc:series=4500,doc:number=123456,doc:issueDate=2001-01-01],"
              "sub:inn=500100732259]");
    EXPECT_EQ(kind->element().firstChild("doc:code").namespaceUri(), kNsDocument);
    EXPECT_EQ(kind->code(), "21");
}

// Each partner alternative sits in its own document, so every shape shows a single alternative
// under the partner.
TEST(SubjectTypes, BusinessmanAndForeignPersonClasses) {
    Doc d;
    IXMLTypeivBusinessmanType* b = d.header->partner()->Businessman();
    b->setInn("500100732259");
    b->setOgrnip("304500116000157");
    EXPECT_EQ(shape(b->element()),
              "comR:Businessman[sub:inn=500100732259,sub:ogrnip=304500116000157]");

    // A second document, so the foreign businessman does not share a partner with the businessman
    // above.
    Doc f;
    IXMLTypeivForeignBusinessmanType* fb = f.header->partner()->ForeignBusinessman();
    IXMLPrivatePersonTranslationRussianType* tr = fb->translationRussian();
    tr->setBirthPlace("Минск");
    IXMLTranslationNotarizedType* notarized = tr->translationNotarized();
    notarized->setNotarizeDate("2022-02-02");
    notarized->notaryName()->setLast("Сидоров");
    notarized->setNotaryActionNum("77/1");
    EXPECT_EQ(shape(fb->element()),
              "comR:ForeignBusinessman[sub:translationRussian[sub:birthPlace=Минск,"
              "sub:translationNotarized[sub:notarizeDate=2022-02-02,"
              "sub:notaryName[cmplx:last=Сидоров],sub:notaryActionNum=77/1]]]");
}

// There are two address wrappers, one direct and one inside translationRussian. Each holds an
// inner element spelled Address with a capital A, distinct from the lowercase wrapper.
TEST(SubjectTypes, ForeignOrganisationAddress) {
    Doc d;
    IXMLTypeivForeignOrganizationType* org = d.header->partner()->ForeignOrganization();
    org->setFullName("Wald GmbH");
    org->setCountry("DE");
    org->address()->setAddress("Berlin, Waldweg 1");
    org->translationRussian()->address()->setAddress("Берлин");
    EXPECT_EQ(shape(org->element()),
              "comR:ForeignOrganization[sub:fullName=Wald GmbH,sub:country=DE,"
              "sub:address[sub:Address=Berlin, Waldweg 1],"
              "sub:translationRussian[sub:address[sub:Address=Берлин]]]");
    // The capitalised inner element lies in the subject namespace, like its lowercase parent.
    const xml::Element inner = org->element().firstChild("sub:address").firstChild("sub:Address");
    EXPECT_EQ(inner.namespaceUri(), kNsSubject);
    EXPECT_EQ(org->address()->Address(), "Berlin, Waldweg 1");
}

// All five public-law alternatives are created in one partner. Each gets a text name, appearing in
// the order read.
TEST(SubjectTypes, PublicLawEntitiesHaveATextName) {
    Doc d;
    IXMLForestUserType* user = d.header->partner();
    user->personRussianFederation()->setName("Российская Федерация");
    user->personSubjectRussianFederation()->setName("Тверская область");
    user->personMunicipality()->setName("Район");
    user->personUnionState()->setName("Союзное государство");
    user->personForeignState()->setName("Государство");
    // The binding does not enforce the choice: each read made its own child.
    EXPECT_EQ(shape(user->element()),
              "partner[comR:personRussianFederation[sub:name=Российская Федерация],"
              "comR:personSubjectRussianFederation[sub:name=Тверская область],"
              "comR:personMunicipality[sub:name=Район],"
              "comR:personUnionState[sub:name=Союзное государство],"
              "comR:personForeignState[sub:name=Государство]]");
    // Reading personUnionState again returns the element already made and its stored name.
    EXPECT_EQ(user->personUnionState()->name(), "Союзное государство");
}

}  // namespace
