/*
 * Shows one bank operation as a header without lines, and decides beforehand whether it opens
 * alone or as a transfer between two accounts. The window asks PreparerCadreBanque first, which
 * may redirect the parameters to the sending document, so the frame is chosen and loaded on the
 * right side. The account is then read from the document's category. The cashed checkbox and its
 * date are two views of one fact: each handler adjusts the other field, posts at once, and relies
 * on the data-change counter not to set off its counterpart.
 */
#include "treasury/FicheBanque.h"

#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/documents/Docs.h"
#include "framework/documents/ModuleFacture.h"
#include "kit/Kv7EditMontant.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/dataset/DataSet.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "treasury/FicheBanqueTransfert.h"

#include <QtWidgets/QLineEdit>

namespace {

// The partner of a document in a transfer group (kind 5, or 6 from the cheques waiting account).
const QString SqlTransfert = QStringLiteral(
    "SELECT lf1.codefact_id, lf1.grpos, f.codecat_id, f1.codecat_id AS codecat1\r\n"
    "FROM lienfactmvt lf\r\n"
    "JOIN lienfactmvt lf1 ON lf1.codegrp = lf.codegrp AND lf1.codefact_id <> lf.codefact_id\r\n"
    "     AND lf1.grpos <> lf.grpos\r\n"
    "JOIN facture f ON f.id = lf.codefact_id\r\n"
    "JOIN facture f1 ON f1.id = lf1.codefact_id\r\n"
    "WHERE lf.typex IN (5, 6) AND lf.codefact_id = :code\r\n"
    "  AND lf1.codefact_id = coalesce(CAST(:partenaire AS uuid), lf1.codefact_id)\r\n"
    "ORDER BY lf1.grpos DESC\r\n"
    "LIMIT 1\r\n");

// A named child of the frame, of a class that may have no meta-object of its own.
template <class T> T *Enfant(const QObject *AParent, const QString &AName) {
    // The search goes by name over plain QObject and tests the class afterwards, so a child of the
    // same name but another class is passed over.
    for (QObject *o : AParent->findChildren<QObject *>(AName))
        if (auto *t = dynamic_cast<T *>(o))
            return t;
    return nullptr;
}

void EnEdition(TDataSet &ADataSet) {
    // A row being inserted is left in that state, as is one already being edited.
    if (ADataSet.State() != dsEdit && ADataSet.State() != dsInsert)
        ADataSet.Edit();
}

// A read-only text of the account.
TKvTextEdit *TexteCompte(QWidget *AOwner, const QString &AName, const QString &AHint) {
    auto *e = new TKvTextEdit(AOwner);
    e->setObjectName(AName);
    e->SetReadOnly(true);
    e->setToolTip(AHint);
    e->SetTextHint(AHint);
    return e;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

void TBanqueInfoParams::assign(const TCustomInfoParams &info) {
    TDocInfoParams::assign(info);
    // Copying from plain document parameters fills the common part only and leaves the four
    // transfer ids as they were.
    if (const auto *p = dynamic_cast<const TBanqueInfoParams *>(&info)) {
        FCodeExp = p->FCodeExp;
        FCodeDest = p->FCodeDest;
        FCatFactExp = p->FCatFactExp;
        FCatFactDest = p->FCatFactDest;
    }
}

void TBanqueInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    // Names are matched without regard to case. An unknown one goes to the base class in its
    // original spelling.
    const QString nom = ANom.toLower();
    if (nom == QLatin1String("codeexp"))
        FCodeExp = VarVersGuid(AValeur);
    else if (nom == QLatin1String("codedest"))
        FCodeDest = VarVersGuid(AValeur);
    else if (nom == QLatin1String("catfactexp"))
        FCatFactExp = VarVersGuid(AValeur);
    else if (nom == QLatin1String("catfactdest"))
        FCatFactDest = VarVersGuid(AValeur);
    else
        TDocInfoParams::SetChamp(ANom, AValeur);
}

// Answers true for the transfer frame. For a stored document it looks up the partner and fills
// both sides, making sure that Id ends up on the sender.
bool PreparerCadreBanque(TBanqueInfoParams &p) {
    // A document without an id has no partner to look up, so the answer rests on the codes the
    // caller has put in the parameters.
    if (!p.Id().IsEmpty()) {
        auto q = TKvPgSql::CreateRead(SqlTransfert, true);
        q->ParamByName(QStringLiteral("code"))->SetAsGuid(p.Id());
        // Narrows the search to one partner when the caller named it; with a null here, the
        // query's coalesce accepts whichever partner the group has.
        q->ParamByName(QStringLiteral("partenaire"))->SetAsGuid(p.CodeDest());
        q->Execute();
        // Cleared only after the query has taken CodeDest as a parameter. When no partner is
        // found, no earlier pair of ids remains.
        p.SetCodeExp(TGUID());
        p.SetCodeDest(TGUID());
        if (!q->Eof()) {
            const TGUID partenaire = q->AsUuid(0);
            const TGUID catPropre = q->AsUuid(2);
            const TGUID catPartenaire = q->AsUuid(3);
            // The position read is the partner's, not the document's own: a partner at "L" is the
            // sender. Opening document 7 whose partner 4 is at "L" gives CodeDest 7, CodeExp 4,
            // and the window opens on 4.
            if (q->AsString(1).trimmed() == QLatin1String("L")) {
                // The receiving side was asked for: the transfer opens on its sender.
                p.SetCodeDest(p.Id());
                p.SetCatFactDest(catPropre);
                p.SetCodeExp(partenaire);
                p.SetCatFactExp(catPartenaire);
                // Must come after SetCodeDest, which still needs the id that was asked for. The
                // category changes with it, because ChargerCompte finds the account by category.
                p.SetId(partenaire);
                p.ChangeCat(catPartenaire);
            } else {
                // The document asked for is already the sender, so its id and category stay.
                p.SetCodeDest(partenaire);
                p.SetCatFactDest(catPartenaire);
                p.SetCodeExp(p.Id());
                p.SetCatFactExp(catPropre);
            }
        }
    }
    // A sender's id marks a stored transfer. A receiving category is enough on its own, which
    // covers a transfer that has no documents yet.
    return !p.CodeExp().IsEmpty() || !p.CatFactDest().IsEmpty();
}

// Gives the key under which the layout is stored. Flipping the lowest bit of D1 for a transfer
// keeps its layout apart from that of a single operation in the same category: a D1 of 4 becomes
// 5.
TGUID CategorieDispositionBanque(const TBanqueInfoParams &AParams) {
    TGUID cat = AParams.CodeCat();
    if (!AParams.CatFactDest().IsEmpty())
        cat.D1 ^= 1u;
    return cat;
}

void EncaissementCoche(TDataSet &AEntete, bool ACoche, TDateTime ANow) {
    TField *date = AEntete.FieldByName(QStringLiteral("DATEESC"));
    TField *coche = AEntete.FieldByName(QStringLiteral("CHQESCOMPTE"));
    EnEdition(AEntete);
    coche->SetAsBoolean(ACoche);
    // Ticking fills the date only when there is none, so a date already entered survives.
    // Unticking removes it.
    if (ACoche && date->IsNull())
        date->SetAsDateTime(ANow);
    else if (!ACoche && !date->IsNull())
        date->Clear();
}

// The opposite direction of EncaissementCoche: here the date decides, and the box is ticked
// exactly when a date is present.
void EncaissementDate(TDataSet &AEntete) {
    TField *date = AEntete.FieldByName(QStringLiteral("DATEESC"));
    EnEdition(AEntete);
    AEntete.FieldByName(QStringLiteral("CHQESCOMPTE"))->SetAsBoolean(!date->IsNull());
}

// ---------------------------------------------------------------------------------------------
// Frame

TFrKvFicheBanque::TFrKvFicheBanque(QWidget *AOwner)
    : TFrBaseDoc(AOwner, InfoParamsClassOf<TBanqueInfoParams>()), Maintenant([] { return DateTime::Now(); }) {
    auto item = [this](const char *AName) { return LayoutItem(QLatin1String(AName)); };
    // Takes an item of the base frame from its present group into a new one. An empty caption
    // keeps the item's own, and the item is returned so that a call can go on adjusting it.
    auto placer = [&](TLayoutGroup *AGroupe, const char *AName, const QString &ACaption = QString()) {
        TLayoutItem *it = item(AName);
        it->Parent()->MoveTo(it, AGroupe);
        if (!ACaption.isEmpty())
            it->SetCaption(ACaption);
        return it;
    };
    auto groupe = [](TLayoutGroup *AParent, const QString &AName, TLayoutDirection ADirection) {
        TLayoutGroup *g = AParent->AddGroup(AName);
        g->SetDirection(ADirection);
        g->SetShowBorder(false);
        g->SetShowCaption(false);
        return g;
    };

    FNomBanque =
        TexteCompte(this, QStringLiteral("NomBanque"), QStringLiteral("Nom du compte de trésorerie"));
    FNoBanque = TexteCompte(this, QStringLiteral("NoBanque"), QStringLiteral("Rib du compte de trésorerie"));
    FChqEscompte = new TKvCheckBox(this);
    FChqEscompte->setObjectName(QStringLiteral("ChqEscompte"));
    FChqEscompte->setText(QStringLiteral("Opération Encaissée"));
    FChqEscompte->setToolTip(
        QStringLiteral("Rapprochement avec la banque : Opération encaissé d'après le relevé banquaire"));
    // Both cashed editors are bound to the header row, so a change to a field by one handler also
    // reaches the other editor.
    FChqEscompte->SetDataBinding(dsFacture(), QStringLiteral("CHQESCOMPTE"));
    FChqEscompte->OnEditValueChanged = [this](QObject *s) { ChqEscomptePropertiesEditValueChanged(s); };
    FDateEsc = new TKvDateEdit(this);
    FDateEsc->setObjectName(QStringLiteral("DateEsc"));
    FDateEsc->setToolTip(QStringLiteral("Date d'encaissement"));
    FDateEsc->SetDataBinding(dsFacture(), QStringLiteral("DATEESC"));
    FDateEsc->OnEditValueChanged = [this](QObject *s) { DateEscPropertiesEditValueChanged(s); };

    // The receiving account's controls wait, hidden, in the reserve; the transfer frame places
    // them.
    FNomBanqueDes =
        TexteCompte(this, QStringLiteral("NomBanqueDes"), QStringLiteral("Nom du compte de trésorerie"));
    FNoBanqueDes =
        TexteCompte(this, QStringLiteral("NoBanqueDes"), QStringLiteral("Rib du compte de trésorerie"));
    FChqEscompteDes = new TKvCheckBox(this);
    FChqEscompteDes->setObjectName(QStringLiteral("ChqEscompteDes"));
    FChqEscompteDes->setText(QStringLiteral("Opération Encaissée"));
    FDateEscDes = new TKvDateEdit(this);
    FDateEscDes->setObjectName(QStringLiteral("DateEscDes"));
    FDateEscDes->setToolTip(QStringLiteral("Date d'encaissement"));
    // The same handlers serve both accounts and tell them apart by the sender. These two editors
    // get no data binding here, unlike those of the sending account.
    FChqEscompteDes->OnEditValueChanged = [this](QObject *s) { ChqEscomptePropertiesEditValueChanged(s); };
    FDateEscDes->OnEditValueChanged = [this](QObject *s) { DateEscPropertiesEditValueChanged(s); };
    for (auto [nom, w, titre] :
         {std::tuple{"itmNomBanqueDes", static_cast<QWidget *>(FNomBanqueDes), "Nom"},
          std::tuple{"itmNoBanqueDes", static_cast<QWidget *>(FNoBanqueDes), "Rib"},
          std::tuple{"itmChqEscompteDes", static_cast<QWidget *>(FChqEscompteDes), ""},
          std::tuple{"itmDateEscDes", static_cast<QWidget *>(FDateEscDes), "Date encais."}})
        grpReserve()->AddItem(QLatin1String(nom), w, QString::fromUtf8(titre));

    // The header becomes two tabs, the account and the references; the items placed below come
    // from the base frame's own layout.
    TLayoutGroup *onglets = grpheader()->AddGroup(QStringLiteral("grpOnglets"));
    onglets->SetDirection(ldTabbed);
    FgrpCompte = onglets->AddGroup(QStringLiteral("grpCompte"), QStringLiteral("Compte"));
    FgrpReferences = onglets->AddGroup(QStringLiteral("grpReferences"), QStringLiteral("Réferences"));
    FgrpExpediteur = FgrpCompte->AddGroup(QStringLiteral("grpExpediteur"), QStringLiteral("Expéditeur"));
    TLayoutGroup *compte = groupe(FgrpExpediteur, QStringLiteral("grpInfoCompte"), ldVertical);
    compte->AddItem(QStringLiteral("itmNomBanque"), FNomBanque, QStringLiteral("Nom"));
    compte->AddItem(QStringLiteral("itmNoBanque"), FNoBanque, QStringLiteral("Rib"));
    placer(compte, "itmCPNOCOMPTE", QStringLiteral("No Compte"));
    TLayoutGroup *doc = groupe(FgrpExpediteur, QStringLiteral("grpDocument"), ldVertical);
    placer(doc, "itmNumfact", QStringLiteral("N° Doc"))->SetAlignHorz(ahLeft);
    placer(doc, "itmDesignation", QStringLiteral("Libellé"))
        ->Control()
        ->setToolTip(QStringLiteral("Texte explicatif de la nature de l'opération"));
    placer(doc, "itmDateOper", QStringLiteral("Date"));
    FgrpMontants = groupe(FgrpExpediteur, QStringLiteral("grpMontants"), ldHorizontal);
    // The base frame's amounts are reused under bank captions: the net amount is the debit, the
    // amount paid the credit.
    placer(FgrpMontants, "itmNetAPayer", QStringLiteral("Débit"))
        ->Control()
        ->setToolTip(QStringLiteral("Montant "));
    placer(FgrpMontants, "itmMONTANTPAYE", QStringLiteral("Crédit"));
    FgrpEncaissement = groupe(FgrpExpediteur, QStringLiteral("grpEncaissement"), ldHorizontal);
    FgrpEncaissement->AddItem(QStringLiteral("itmChqEscompte"), FChqEscompte)->SetShowCaption(false);
    FgrpEncaissement->AddItem(QStringLiteral("itmDateEsc"), FDateEsc, QStringLiteral("Date"));
    FgrpAutres = groupe(FgrpExpediteur, QStringLiteral("grpAutres"), ldHorizontal);
    placer(FgrpAutres, "itmMagasin", QStringLiteral("Magasin"));
    placer(FgrpAutres, "itmCPCODEAUX", QStringLiteral("Code aux"));
    for (const char *ref : {"itmref1", "itmRef2", "itmRef3", "itmRef4", "itmRef5"})
        placer(FgrpReferences, ref);
    if (auto *numero = Numfact())
        numero->setMaximumWidth(300);
    // No lines and no totals under them: the header is the whole document.
    grpBody()->SetVisible(false);
    grpFooter()->SetVisible(false);

    // The key is worked out at each request, so it follows the parameters if their category or
    // transfer side changes.
    kvSt()->OnGetCategoprie = [this](Tkv7PropertiesStore *, TGUID &cat) {
        cat = CategorieDispositionBanque(*InfoParams());
    };
}

// Destroying FTresorInfo needs the complete TTresoreInfo type, which is available here.
TFrKvFicheBanque::~TFrKvFicheBanque() = default;

// Reads the account behind the document's category, shows its name and number, and adapts the
// header to it.
void TFrKvFicheBanque::ChargerCompte() {
    FTresorInfo = std::make_unique<TTresoreInfo>();
    FTresorInfo->LoadInfoFromCatfact(InfoParams()->CodeCat());
    FNomBanque->SetEditValue(FTresorInfo->NomBanque());
    FNoBanque->SetEditValue(FTresorInfo->NoCompte());
    // A new document takes the account's accounting number; a stored one keeps its own.
    TDataSet *entete = ModFact()->Facture();
    // A closed header or an absent field gives null, and both uses below allow for it.
    TField *cpnumero = entete->Active() ? entete->FindField(QStringLiteral("CPNUMERO")) : nullptr;
    // The number is filled in only if the document is new, has none yet, and the account has one
    // to give, so neither a typed nor a stored number is overwritten.
    if (cpnumero && InfoParams()->IsNewDoc() && cpnumero->AsString().isEmpty() &&
        !FTresorInfo->cpnumero().isEmpty()) {
        EnEdition(*entete);
        cpnumero->SetAsString(FTresorInfo->cpnumero());
    }
    // The editor shows the document's own number, through its field. Written into the editor
    // itself, the account's number was wiped by the next display of the field, and a document
    // stored without number showed an empty account: the account's number, which such a document
    // is booked on, is its hint.
    if (auto *cp = Enfant<QLineEdit>(this, QStringLiteral("CPNOCOMPTE")))
        cp->setPlaceholderText(cpnumero && cpnumero->AsString().isEmpty() ? FTresorInfo->cpnumero()
                                                                          : QString());
    // The cashed box and its date are shown only for accounts that carry this flag.
    FgrpEncaissement->SetVisible(FTresorInfo->FlgEsc());
}

void TFrKvFicheBanque::ApresChargement() {
    // Loading sets fields and editors. With the counter raised, the cashed handlers ignore these
    // changes and post nothing.
    const TDataChgGuard garde(CompteurDataChg());
    FTresorInfo.reset();
    ChargerCompte();
}

void TFrKvFicheBanque::LierEntete() {
    TFrBaseDoc::LierEntete();
    // A new document has no stored amounts to compare with.
    if (InfoParams()->IsNewDoc())
        return;
    // The editors compare what they show with what is stored.
    TDataSet *f = ModFact()->Facture();
    // Editor and field names differ for the first pair: NetAPayer is compared with the TTC field.
    for (const auto &[nom, champ] : {std::pair{"NetAPayer", "TTC"}, std::pair{"MONTANTPAYE", "MONTANTPAYE"}})
        if (auto *ed = Enfant<Tkv7DBEditMontant>(this, QLatin1String(nom)))
            ed->Properties().SetValueCalculated(f->FieldByName(QLatin1String(champ))->AsFloat());
}

void TFrKvFicheBanque::ChqEscomptePropertiesEditValueChanged(QObject *Sender) {
    // Setting the box's field may also change the date, whose editor calls its own handler. The
    // counter raised below makes that nested call return here or in
    // DateEscPropertiesEditValueChanged.
    if (CompteurDataChg() > 0)
        return;
    const TDataChgGuard garde(CompteurDataChg());
    auto *box = dynamic_cast<TKvCheckBox *>(Sender);
    // The receiving account's box writes to the other document of the transfer. With no such
    // dataset, or a closed one, the handler gives up before writing anything.
    TDataSet *entete = box == FChqEscompteDes ? DataSetDestinataire() : ModFact()->Facture();
    if (!box || !entete || !entete->Active())
        return;
    // The time comes from the Maintenant member, which the constructor sets to the current time
    // and which can be replaced.
    EncaissementCoche(*entete, box->isChecked(), Maintenant());
    // Posted at once, so the row does not stay in edit mode after a click.
    entete->Post();
}

void TFrKvFicheBanque::DateEscPropertiesEditValueChanged(QObject *Sender) {
    if (CompteurDataChg() > 0)
        return;
    const TDataChgGuard garde(CompteurDataChg());
    // As for the box, the sender decides which of the two documents receives the change.
    TDataSet *entete = Sender == FDateEscDes ? DataSetDestinataire() : ModFact()->Facture();
    if (!entete || !entete->Active())
        return;
    EncaissementDate(*entete);
    entete->Post();
}

// ---------------------------------------------------------------------------------------------
// Window

TFoKvFicheBanque::TFoKvFicheBanque(QWidget *AOwner) : TfoCustomDocument(AOwner) {
    setWindowTitle(QStringLiteral("Opération banque"));
}

TFrBaseFicheClass TFoKvFicheBanque::GetFrameClass(const TCustomInfoParams *) {
    // Works on the window's own parameters rather than the const argument, because
    // PreparerCadreBanque may rewrite the id and category that the frame will load.
    auto *p = dynamic_cast<TBanqueInfoParams *>(Xinfo());
    // Parameters of another class skip the preparation and get the single-account frame.
    if (p && PreparerCadreBanque(*p))
        return FrameClassOf<TFrKvFicheBanqueTransfert>();
    return FrameClassOf<TFrKvFicheBanque>();
}

namespace {
const TInscription gInscription([] {
    // Registering these kinds with TBanqueInfoParams is what lets the cast in GetFrameClass find
    // the transfer ids.
    InscrireEditeurDocument(FormeClasseOf<TFoKvFicheBanque>(), DocInfoParamsClassOf<TBanqueInfoParams>(),
                            {18, 17, 25});
});
} // namespace
