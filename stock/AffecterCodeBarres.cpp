/*
 * Loads one article into a form, lets one of its four barcode slots take a new code, and writes
 * codes and pack quantities back. The parameter object is the shared state: the opener gives
 * codeart and codebarres, Actualiser copies the article row into the other fields and then into
 * the editors, and BoutonOk saves from the editors. Both CreateFrame and a choice in the picker
 * lead to Actualiser, which has to run before BoutonOk because the three untouched codes are saved
 * from what it displayed. Slots count from 1 in the parameters and radio buttons, but from 0 in
 * the editor array.
 */
#include "stock/AffecterCodeBarres.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "kit/Kv7ComboGrid.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// Rows of the picker. Articles with a datesuppression or another typex are not offered.
const char *const SqlArticles =
    "SELECT id, codearticle, reference, designation, unite, CODEABARRE, CODEABARRE2, CODEABARRE3, "
    "CODEABARRE4, "
    "QUTCARTON, QUTSACHET, QUTPALETTE FROM ARTICLE WHERE typex IN (1, 2, 3, 4) AND datesuppression IS NULL "
    "ORDER BY codearticle";
// Unlike the picker's query, this one filters on the id alone, so an article given by the opener
// loads even when the picker would not list it.
const char *const SqlArticle =
    "SELECT codearticle, reference, designation, unite, codeabarre, codeabarre2, "
    "codeabarre3, codeabarre4, qutcarton, qutsachet, qutpalette FROM article WHERE id = :id";
// Sets all seven columns whatever slot was chosen, so each parameter needs a value that reflects
// the current row, not just the slot that changes.
const char *const SqlEcrire =
    "UPDATE article SET codeabarre = :cb1, codeabarre2 = :cb2, codeabarre3 = :cb3, codeabarre4 = :cb4, "
    "qutcarton = :qtcart, qutsachet = :qtsachet, qutpalette = :qtpalette WHERE id = :id";

// Up to four decimals, matching the setDecimals(4) of the editors: 2.5 shows as 2.5 and 12 as 12.
const QString FormatQuantite = QStringLiteral("#,0.####");

// A pack quantity of 0 means none: one unit.
double AuMoinsUn(double AQuantite) {
    // Applied on loading and again on saving, so a 0 read from the row or typed by the user ends
    // as 1. Other values pass unchanged.
    return AQuantite == 0 ? 1.0 : AQuantite;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

void TAffecterCodeBarresInfoParams::assign(const TCustomInfoParams &info) {
    // The base part is copied whatever the source type; the cast below adds the fields of this
    // class when the source has them, and otherwise leaves them as they were.
    TCustomInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TAffecterCodeBarresInfoParams *>(&info)) {
        codeart = p->codeart;
        codebarres = p->codebarres;
        Attribue = p->Attribue;
        acodearticle = p->acodearticle;
        areference = p->areference;
        adesignation = p->adesignation;
        aunite = p->aunite;
        acodebarres1 = p->acodebarres1;
        acodebarres2 = p->acodebarres2;
        acodebarres3 = p->acodebarres3;
        acodebarres4 = p->acodebarres4;
        aqutcarton = p->aqutcarton;
        aqutsachet = p->aqutsachet;
        aqutpalette = p->aqutpalette;
    }
}

void TAffecterCodeBarresInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    // Names match without regard to case. The base class receives the name as it was given, not
    // the lowered copy.
    const QString nom = ANom.toLower();
    if (nom == QLatin1String("codeart"))
        codeart = VarVersGuid(AValeur);
    else if (nom == QLatin1String("codebarres"))
        codebarres = AValeur.toString();
    else
        TCustomInfoParams::SetChamp(ANom, AValeur);
}

int EmplacementPropose(const QString &ACode1, const QString &ACode2, const QString &ACode3,
                       const QString &ACode4) {
    // Slot order decides the proposal: with codes "123", "", "" and "456" the loop stops at index
    // 1 and returns 2. A null QString counts as empty too.
    const QString *codes[] = {&ACode1, &ACode2, &ACode3, &ACode4};
    for (int i = 0; i < 4; ++i)
        if (codes[i]->isEmpty())
            return i + 1;
    // With no free slot the unit is proposed, and confirming it replaces the code held there.
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Frame

TFrKvAffecterCodeBarres::TFrKvAffecterCodeBarres(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TAffecterCodeBarresInfoParams>()) {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    TLayoutGroup *info =
        root->AddGroup(QStringLiteral("grpInfoArticle"), QStringLiteral("Information sur l'article"));
    info->SetDirection(ldVertical);

    Fchoixarticle = new Tkv7ComboGrid(this);
    Fchoixarticle->setObjectName(QStringLiteral("choixarticle"));
    Tkv7CustomComboGridProperties &p = Fchoixarticle->Properties();
    // The key is the article's id, which OnSelectRecord turns back into a GUID; the text shown in
    // the picker is the designation.
    p.KeyField = QStringLiteral("id");
    p.EditField = QStringLiteral("DESIGNATION");
    p.StoringName = QStringLiteral("choixarticleDESIGNATION");
    p.SetButtonClear(false);
    p.SetButtonAddElem(false);
    // The third value is the initial visibility. Each name has to be a column of SqlArticles.
    for (const auto &[name, title, visible] :
         {std::tuple{"CODEARTICLE", "Code", true}, std::tuple{"REFERENCE", "Référence", false},
          std::tuple{"DESIGNATION", "Désignation", true}, std::tuple{"UNITE", "U", true},
          std::tuple{"CODEABARRE", "Code à barres U", true},
          std::tuple{"CODEABARRE2", "Code à barres Qt", false},
          std::tuple{"CODEABARRE3", "Code à barres sachet", false},
          std::tuple{"CODEABARRE4", "Code à barres palette", false},
          std::tuple{"QUTCARTON", "Qt/Cart", false}, std::tuple{"QUTSACHET", "Qt/Sachet", false},
          std::tuple{"QUTPALETTE", "Qt/Palette", false}}) {
        TGridColItem &col = p.GridCols.Add();
        col.Name = QLatin1String(name);
        col.Title = QString::fromUtf8(title);
        col.Visible = visible;
    }
    p.OnSelectRecord = [this](TKv7PgSqlGridView *, const TSelectedRecords &AChoix) {
        // The key is read here, before the action starts, and captured by value. An empty
        // selection becomes the empty GUID, which ChoixArticle treats as a cleared choice.
        const TGUID article = AChoix.empty() ? TGUID::Empty() : VarVersGuid(Fchoixarticle->KeyFieldValue());
        TraiterAction([this, article] { ChoixArticle(article); });
    };
    info->AddItem(QStringLiteral("itmchoixarticle"), Fchoixarticle, QStringLiteral("Choisir article"));

    // These fields are read-only because they show the article row; their text changes through
    // Actualiser and, for the chosen barcode, BoutonOk.
    auto texte = [this](const char *AName) {
        auto *e = new TKvTextEdit(this);
        e->setObjectName(QLatin1String(AName));
        e->SetReadOnly(true);
        return e;
    };
    auto ligne = [info](const char *AName) {
        TLayoutGroup *g = info->AddGroup(QLatin1String(AName));
        g->SetShowCaption(false);
        g->SetShowBorder(false);
        g->SetDirection(ldHorizontal);
        return g;
    };
    TLayoutGroup *l1 = ligne("grpLigne1");
    Fedcodearticle = texte("edcodearticle");
    l1->AddItem(QStringLiteral("itmedcodearticle"), Fedcodearticle, QStringLiteral("Code article"));
    FedUnite = texte("edUnite");
    l1->AddItem(QStringLiteral("itmedUnite"), FedUnite, QStringLiteral("Unité"));
    TLayoutGroup *l2 = ligne("grpLigne2");
    Fedreference = texte("edreference");
    l2->AddItem(QStringLiteral("itmedreference"), Fedreference, QStringLiteral("Référence"));
    Feddesignation = texte("eddesignation");
    l2->AddItem(QStringLiteral("itmeddesignation"), Feddesignation, QStringLiteral("Désignation"));

    // The minimum is 0, so a user can enter "none"; AuMoinsUn turns it into 1 on saving.
    auto quantite = [this](const char *AName, bool ALectureSeule) {
        auto *e = new TKvSpinEdit(this);
        e->setObjectName(QLatin1String(AName));
        e->setDecimals(4);
        e->setRange(0, 1e12);
        e->SetDisplayFormat(FormatQuantite);
        e->SetReadOnly(ALectureSeule);
        e->setValue(1);
        return e;
    };
    const char *const titres[] = {"Code Barres unité", "Code barres carton", "Code barres sachet",
                                  "Code barres palette"};
    // Pointers to the members let one loop create the four editors. The order must stay unit,
    // carton, bag, pallet, as in the titles and in Fedcodebarre.
    TKvSpinEdit **quantites[] = {&FedQutUnite, &FedQutCarton, &FedQutSachet, &FedQutPalette};
    const char *const nomsQt[] = {"edQutUnite", "edQutCarton", "edQutSachet", "edQutPalette"};
    const char *const titresQt[] = {"Unité", "Carton", "Sachet", "Palette"};
    // One row per slot, pairing a barcode with its quantity. Only the unit's quantity is read-only
    // (i == 0): it stays at 1 and has no column in the UPDATE.
    for (int i = 0; i < 4; ++i) {
        TLayoutGroup *g = ligne(QStringLiteral("grpCode%1").arg(i + 1).toLatin1().constData());
        Fedcodebarre[i] = texte(QStringLiteral("edcodebarre%1").arg(i + 1).toLatin1().constData());
        g->AddItem(QStringLiteral("itmedcodebarre%1").arg(i + 1), Fedcodebarre[i],
                   QString::fromUtf8(titres[i]));
        *quantites[i] = quantite(nomsQt[i], i == 0);
        g->AddItem(QStringLiteral("itm") + QLatin1String(nomsQt[i]), *quantites[i],
                   QString::fromUtf8(titresQt[i]));
    }

    TLayoutGroup *attribution = root->AddGroup(QStringLiteral("grpAttribution"),
                                               QStringLiteral("Attribution du nouveau code à barres"));
    attribution->SetDirection(ldVertical);
    FedCodebarreatribue = texte("edCodebarreatribue");
    attribution->AddItem(QStringLiteral("itmedCodebarreatribue"), FedCodebarreatribue);
    auto *boite = new QGroupBox(QStringLiteral("Choisir l'attribution du nouveau code à barres"), this);
    boite->setObjectName(QStringLiteral("ChoixCodebarre"));
    auto *disposition = new QVBoxLayout(boite);
    FChoixCodebarre = new QButtonGroup(boite);
    const char *const choix[] = {"Code à barres de l'unité", "Code à barres du carton",
                                 "Code à barres du sachet", "Code à barre de la palette"};
    for (int i = 0; i < 4; ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(choix[i]), boite);
        // The button id is the slot number itself, so SlotChoisi and ChoisirSlot need no
        // conversion. An id of 0 would collide with "none checked".
        FChoixCodebarre->addButton(r, i + 1);
        disposition->addWidget(r);
    }
    attribution->AddItem(QStringLiteral("itmChoixCodebarre"), boite)->SetShowCaption(false);
}

void TFrKvAffecterCodeBarres::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    Tkv7CustomComboGridProperties &p = Fchoixarticle->Properties();
    // The picker gets its query and database here rather than in the constructor, before a key
    // value is set that it may have to look up.
    p.SQL = QStringList{QString::fromLatin1(SqlArticles)};
    p.SetDatabase(GetFactDatabase());
    p.SetKvPropStore(kvSt());
    const TGUID article = InfoParams()->codeart;
    if (!article.IsEmpty())
        Fchoixarticle->SetKeyFieldValue(GUIDToString(article));
    // Also run without an article: it then blanks the fields, sets the quantities to 1, shows the
    // new code and proposes slot 1.
    Actualiser(article);
}

void TFrKvAffecterCodeBarres::Actualiser(const TGUID &AId) {
    // Keeps the change counter raised until the method returns, so that filling the editors can be
    // told apart from the user's typing.
    const TDataChgGuard garde(CompteurDataChg());
    TAffecterCodeBarresInfoParams *p = InfoParams();
    auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlArticle), true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
    q->Execute();
    // An unknown id ends like no article at all. The cleared article code is what later makes
    // BoutonOk refuse to write.
    if (AId.IsEmpty() || q->Eof()) {
        for (QString *t : {&p->acodearticle, &p->areference, &p->adesignation, &p->aunite, &p->acodebarres1,
                           &p->acodebarres2, &p->acodebarres3, &p->acodebarres4})
            t->clear();
        p->aqutcarton = p->aqutsachet = p->aqutpalette = 1.0;
    } else {
        p->acodearticle = q->AsString(QStringLiteral("codearticle"));
        p->areference = q->AsString(QStringLiteral("reference"));
        p->adesignation = q->AsString(QStringLiteral("designation"));
        p->aunite = q->AsString(QStringLiteral("unite"));
        p->acodebarres1 = q->AsString(QStringLiteral("codeabarre"));
        p->acodebarres2 = q->AsString(QStringLiteral("codeabarre2"));
        p->acodebarres3 = q->AsString(QStringLiteral("codeabarre3"));
        p->acodebarres4 = q->AsString(QStringLiteral("codeabarre4"));
        // The parameters keep the raw quantity, 0 included; the replacement by 1 is made further
        // down, for the editors.
        p->aqutcarton = q->AsDouble(QStringLiteral("qutcarton"));
        p->aqutsachet = q->AsDouble(QStringLiteral("qutsachet"));
        p->aqutpalette = q->AsDouble(QStringLiteral("qutpalette"));
    }
    Fedcodearticle->setText(p->acodearticle);
    Fedreference->setText(p->areference);
    Feddesignation->setText(p->adesignation);
    FedUnite->setText(p->aunite);
    const QString *codes[] = {&p->acodebarres1, &p->acodebarres2, &p->acodebarres3, &p->acodebarres4};
    for (int i = 0; i < 4; ++i)
        Fedcodebarre[i]->setText(*codes[i]);
    FedQutUnite->setValue(1);
    FedQutCarton->setValue(AuMoinsUn(p->aqutcarton));
    FedQutSachet->setValue(AuMoinsUn(p->aqutsachet));
    FedQutPalette->setValue(AuMoinsUn(p->aqutpalette));
    FedCodebarreatribue->setText(p->codebarres);
    // Recomputed at each load, so a slot the user had picked for the previous article is dropped.
    // With codes "A", "B", "" and "" slot 3 is proposed.
    p->Attribue = EmplacementPropose(p->acodebarres1, p->acodebarres2, p->acodebarres3, p->acodebarres4);
    ChoisirSlot(p->Attribue);
}

void TFrKvAffecterCodeBarres::ChoixArticle(const TGUID &AArticle) {
    TAffecterCodeBarresInfoParams *p = InfoParams();
    // Clearing a picker that had no article changes nothing, so the reload is skipped. Choosing
    // the same article again does reload it and discards quantities typed since.
    if (AArticle.IsEmpty() && p->codeart.IsEmpty())
        return;
    // Stored before the reload because BoutonOk uses codeart as the id of the row to update.
    p->codeart = AArticle;
    Actualiser(AArticle);
}

int TFrKvAffecterCodeBarres::SlotChoisi() const {
    // QButtonGroup answers -1 when no button is checked; callers get 0 instead.
    const int id = FChoixCodebarre->checkedId();
    return id < 0 ? 0 : id;
}

void TFrKvAffecterCodeBarres::ChoisirSlot(int ASlot) {
    // A number without a button, such as 0, leaves the current choice alone. The group is
    // exclusive, so checking one button unchecks the others.
    if (QAbstractButton *b = FChoixCodebarre->button(ASlot))
        b->setChecked(true);
}

void TFrKvAffecterCodeBarres::BoutonOk() {
    TAffecterCodeBarresInfoParams *p = InfoParams();
    p->flgError = false;
    // Reset first, so an early return leaves 0 and the opener can tell that nothing was assigned.
    p->Attribue = 0;
    // The displayed code is tested rather than codeart, since codeart may hold an id for which
    // Actualiser found no row.
    if (Fedcodearticle->text().isEmpty())
        return;
    // The new code goes into the editor before the statement is filled, because the loop below
    // reads the editors. With "A" in slot 1, slot 2 chosen and new code "B", cb1 is "A", cb2 is
    // "B", cb3 and cb4 are null. With no slot checked, the codes are written back unchanged.
    p->Attribue = SlotChoisi();
    if (p->Attribue >= 1 && p->Attribue <= 4)
        Fedcodebarre[p->Attribue - 1]->setText(p->codebarres);
    auto q = TKvPgSql::CreateWrite(QString::fromLatin1(SqlEcrire), true);
    for (int i = 0; i < 4; ++i) {
        TKvPgParam *cb = q->ParamByName(QStringLiteral("cb%1").arg(i + 1));
        // An empty slot is stored as NULL, not as an empty string.
        const QString code = Fedcodebarre[i]->text();
        if (code.isEmpty())
            cb->SetNull();
        else
            cb->SetAsString(code);
    }
    q->ParamByName(QStringLiteral("qtcart"))->SetAsDouble(AuMoinsUn(FedQutCarton->value()));
    q->ParamByName(QStringLiteral("qtsachet"))->SetAsDouble(AuMoinsUn(FedQutSachet->value()));
    q->ParamByName(QStringLiteral("qtpalette"))->SetAsDouble(AuMoinsUn(FedQutPalette->value()));
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(p->codeart);
    // Attribue and the slot's editor are already changed at this point, so they keep the new
    // values if the statement throws.
    q->Execute();
}

void TFrKvAffecterCodeBarres::Cancel(TCloseAction &Action) {
    Action = caFree;
}

// ---------------------------------------------------------------------------------------------
// Window

TfoKvAffecterCodeBarres::TfoKvAffecterCodeBarres(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Affectation d'un code à barre à l'article désigné"));
    SetFormStyle(fsNormal);
    resize(640, 520);
}

TFrBaseFicheClass TfoKvAffecterCodeBarres::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvAffecterCodeBarres>();
}

namespace {
// Constructed during static initialisation. It ties the window's GUID to its class and to the
// parameter class that its frame expects.
const TInscription gInscription([] {
    InscrireFenetre("{80CE7661-7D35-45B0-8BB1-83E1206E4E5A}", FormeClasseOf<TfoKvAffecterCodeBarres>(),
                    InfoParamsClassOf<TAffecterCodeBarresInfoParams>());
});
} // namespace
