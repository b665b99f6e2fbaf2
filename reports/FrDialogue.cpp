#include "reports/FrDialogue.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "data/KvSession.h"
#include "framework/DataChgGuard.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7SynEdit.h"
#include "kit/KvScriptPascal.h"
#include "platform/ErrorSink.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/editors/LookupComboBox.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <Qsci/qscilexerpascal.h>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

const QString RefusScriptNonAdmin =
    QStringLiteral("Seul un administrateur du dossier peut enregistrer un script d'exécution.");

} // namespace

TFrDialogue::TFrDialogue(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TinfoDialogParams>()), FSrcScripts(&FScripts),
      FSrcCatfact(&FCatfact), FSrccatcli(&Fcatcli) {
    setObjectName(QStringLiteral("FrDialogue"));
    FScripts.SetName(QStringLiteral("Scripts"));
    FScripts.SetKeyFieldName(QStringLiteral("id"));
    FCatfact.SetName(QStringLiteral("Catfact"));
    FCatfact.SetKeyFieldName(QStringLiteral("id"));
    Fcatcli.SetName(QStringLiteral("catcli"));
    Fcatcli.SetKeyFieldName(QStringLiteral("id"));

    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    TLayoutGroup *grp =
        root->AddGroup(QStringLiteral("grpScripts"), QStringLiteral("Edition des script d'éxécution pascal"));

    FTitre = new TKvTextEdit;
    FTitre->setObjectName(QStringLiteral("Titre"));
    FTitre->setMaxLength(160);
    FTitre->setToolTip(QStringLiteral("Choisir un titre"));
    FTitre->SetDataBinding(&FSrcScripts, QStringLiteral("titre"));
    grp->AddItem(QStringLiteral("itmTitre"), FTitre, QStringLiteral("Titre"));

    TLayoutGroup *ligne = grp->AddLigne(QStringLiteral("grpScriptPas"));
    FScriptPas = new TKvButtonEdit;
    FScriptPas->setObjectName(QStringLiteral("ScriptPas"));
    FScriptPas->setMaxLength(255);
    FScriptPas->setMinimumWidth(480);
    FScriptPas->setToolTip(QStringLiteral("Choisir un script pascal"));
    FScriptPas->AddButton(QStringLiteral("Choisir"));
    FScriptPas->OnButtonClick = [this](QObject *, int) { TraiterAction([this] { ScriptPasButtonClick(); }); };
    FScriptPas->SetDataBinding(&FSrcScripts, QStringLiteral("path"));
    // A path typed by hand is imported once the user leaves it, not at each key.
    connect(FScriptPas, &QLineEdit::editingFinished, this, [this] {
        if (FScriptPas->text() != FCheminVu)
            TraiterAction([this] { ScriptPasPropertiesEditValueChanged(); });
    });
    ligne->AddItem(QStringLiteral("itmScriptPas"), FScriptPas, QStringLiteral("Script pascal"));
    Fbtactualise = new QPushButton(QStringLiteral("Actualiser"));
    Fbtactualise->setObjectName(QStringLiteral("btactualise"));
    Fbtactualise->setToolTip(QStringLiteral("Enregistrer le script dans la base de donnée"));
    connect(Fbtactualise, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { btactualiseClick(); }); });
    ligne->AddItem(QStringLiteral("itmbtactualise"), Fbtactualise);

    auto lookup = [&](TKvLookupComboBox *&AEditeur, TDataSource &AListe, const char *AChamp, const char *ANom,
                      const QString &ACaption, const QString &AHint) {
        AEditeur = new TKvLookupComboBox;
        AEditeur->setObjectName(QLatin1String(ANom));
        AEditeur->setToolTip(AHint);
        AEditeur->SetKeyFieldName(QStringLiteral("id"));
        AEditeur->SetListFieldName(QStringLiteral("categorie"));
        AEditeur->SetListSource(&AListe);
        AEditeur->SetDataBinding(&FSrcScripts, QLatin1String(AChamp));
        grp->AddItem(QStringLiteral("itm") + QLatin1String(ANom), AEditeur, ACaption);
    };
    lookup(FCatDoc, FSrcCatfact, "catfact_id", "CatDocument", QStringLiteral("Cat document"),
           QStringLiteral("Choisir une catégorie de document"));
    lookup(FCatCli, FSrccatcli, "catcli_id", "CatClients", QStringLiteral("Cat clients"),
           QStringLiteral("Choisir une catégorie de clients ajoutés"));

    FType = new TKvComboBox;
    FType->setObjectName(QStringLiteral("TypeScript"));
    for (const QString &t : TypesScript())
        FType->AddItem(t);
    FType->SetItemIndex(-1);
    connect(FType, &QComboBox::currentIndexChanged, this,
            [this] { TraiterAction([this] { TypeChoisi(); }); });
    grp->AddItem(QStringLiteral("itmTypeScript"), FType, QStringLiteral("Type Script"));

    FMemo = new Tkv7SynEdit;
    FMemo->setObjectName(QStringLiteral("Memo"));
    auto *lexer = new QsciLexerPascal(FMemo);
    const QFont police(QStringLiteral("Courier New"), 10);
    lexer->setDefaultFont(police);
    lexer->setFont(police);
    FMemo->setLexer(lexer);
    FMemo->setMarginType(0, QsciScintilla::NumberMargin);
    FMemo->setMarginWidth(0, QStringLiteral("00000"));
    FMemo->setMinimumHeight(420);
    FMemo->SetFileExtension(QStringLiteral("pas"));
    FMemo->SetFileType(QStringLiteral("Script pas"));
    grp->AddItem(QStringLiteral("itmMemo"), FMemo);
}

TFrDialogue::~TFrDialogue() = default;

const QStringList &TFrDialogue::TypesScript() {
    static const QStringList types{QStringLiteral("1.-Script de transfert")};
    return types;
}

QString TFrDialogue::TypeEnTexte(const QVariant &AValue) {
    if (!AValue.isValid() || AValue.isNull())
        return QString();
    const qlonglong v = AValue.toLongLong();
    return v < 0 || v >= TypesScript().size() ? QString() : TypesScript().at(int(v));
}

int TFrDialogue::TexteEnType(const QString &AText) {
    return int(TypesScript().indexOf(AText));
}

bool TFrDialogue::PeutModifier() {
    const TInfoUserDossier *s = InfoUserDossier();
    return s && (s->InfoUser().FAdministrateur || s->SuperADmin());
}

void TFrDialogue::InitComponent() {
    TKvPgDataBase *db = GetFactDatabase();
    FScripts.SetDatabase(db);
    FScripts.SetSQL(QStringLiteral("SELECT id, catfact_id, catcli_id, typex, titre, script, path, ilcode\r\n"
                                   "FROM scripts\r\nWHERE id = :id\r\n"));
    FScripts.SetSQLInsert(
        QStringLiteral("INSERT INTO scripts (catfact_id, catcli_id, typex, titre, script, path, "
                       "ilcode)\r\nVALUES (:catfact_id, :catcli_id, :typex, :titre, :script, "
                       ":path, :ilcode)\r\nRETURNING id\r\n"));
    FScripts.SetSQLUpdate(
        QStringLiteral("UPDATE scripts SET\r\n   catfact_id = :catfact_id,\r\n   catcli_id = "
                       ":catcli_id,\r\n   typex = :typex,\r\n   titre = :titre,\r\n   script = "
                       ":script,\r\n   path = :path,\r\n   ilcode = :ilcode\r\nWHERE id = :id\r\n"));
    FScripts.SetSQLDelete(QStringLiteral("DELETE FROM scripts WHERE id = :id\r\n"));
    FCatfact.SetDatabase(db);
    FCatfact.SetSQL(
        QStringLiteral("SELECT id, categorie FROM catfacture WHERE typex IN (1,2,3,4,5,6,7,8,9, 26, "
                       "27, 29, 30, 31) ORDER BY categorie"));
    Fcatcli.SetDatabase(db);
    Fcatcli.SetSQL(QStringLiteral(
        "SELECT id, categorie FROM catclient WHERE typex IN (1, 2, 3, 5, 6, 7, 8) ORDER BY categorie"));
}

void TFrDialogue::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    Actualiser();
}

void TFrDialogue::Actualiser(const TGUID &AId) {
    struct TFinChargementDialogue {
        TFrDialogue *f;
        ~TFinChargementDialogue() { f->SetModifiedByUser(false); }
    } fin{this};
    const TDataChgGuard g(CompteurDataChg());
    FScripts.Close();
    FCatfact.Close();
    Fcatcli.Close();
    FCatfact.Open();
    Fcatcli.Open();
    const TGUID id = !AId.IsEmpty() ? AId : InfoParams()->Id();
    // The empty GUID binds as NULL: no row is read, and a new record follows.
    FScripts.ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    FScripts.Open();
    const struct {
        const char *Champ;
        const char *Libelle;
    } requis[] = {{"catfact_id", "Cat document"},
                  {"catcli_id", "Cat clients"},
                  {"typex", "Type Script"},
                  {"titre", "Titre"}};
    for (const auto &r : requis) {
        TField *f = FScripts.FieldByName(QLatin1String(r.Champ));
        f->SetRequired(true);
        f->SetDisplayLabel(QString::fromUtf8(r.Libelle));
    }
    TField *type = FScripts.FieldByName(QStringLiteral("typex"));
    type->OnGetText = [](TField *s, QString &t, bool) { t = TypeEnTexte(s->Value()); };
    type->OnSetText = [](TField *s, const QString &t) { s->SetAsInteger(TexteEnType(t)); };
    if (id.IsEmpty())
        FScripts.Append();
    const bool source = !FScripts.IsEmpty() && !FScripts.FieldByName(QStringLiteral("script"))->IsNull();
    FMemo->setText(source ? FScripts.FieldByName(QStringLiteral("script"))->AsString() : QString());
    AfficherType();
    FCheminVu = FScriptPas->text();
    const bool lecture = !PeutModifier();
    AppliquerLectureSeule(lecture);
    FMemo->setReadOnly(lecture);
    Fbtactualise->setEnabled(!lecture);
    FType->SetReadOnly(lecture);
}

bool TFrDialogue::Getreadonly() {
    return !PeutModifier() || TFrBaseFiche::Getreadonly();
}

QString TFrDialogue::GetTitleNode() {
    return FScripts.Active() ? FScripts.FieldByName(QStringLiteral("titre"))->AsString() : QString();
}

bool TFrDialogue::isEmpty() const {
    return FScripts.Active() && FScripts.State() == dsInsert && !ModifiedByUser();
}

bool TFrDialogue::SauverFiche() {
    if (!PeutModifier() && !isEmpty() &&
        (ModifiedByUser() || FScripts.State() == dsEdit || FScripts.State() == dsInsert)) {
        InfoParams()->flgError = true;
        Prompts::ShowError(RefusScriptNonAdmin);
        return false;
    }
    const bool nouveau = FScripts.Active() && FScripts.State() == dsInsert;
    const bool ecrit = TFrBaseFiche::SauverFiche();
    // A new record is read again under the key the dossier gave it, so that the page goes on
    // showing it (and the window's node gets its title).
    if (ecrit && nouveau && !FScripts.CleAppliquee().IsEmpty()) {
        InfoParams()->SetId(FScripts.CleAppliquee());
        Actualiser(FScripts.CleAppliquee());
    }
    return ecrit;
}

void TFrDialogue::EnEdition() {
    if (FScripts.State() != dsEdit && FScripts.State() != dsInsert)
        FScripts.Edit();
}

void TFrDialogue::btactualiseClick() {
    if (!PeutModifier())
        throw Exception(RefusScriptNonAdmin);
    const QString fichier = FScripts.FieldByName(QStringLiteral("path"))->AsString();
    // Read before anything changes: a file that cannot be read leaves the page as it was.
    Tkv7SynEdit lecture;
    lecture.ChargerFichier(fichier);
    const QString texte = lecture.text();
    const QStringList lignes = texte.split(QLatin1Char('\n'));
    {
        const TDataChgGuard g(CompteurDataChg());
        EnEdition();
        FScripts.FieldByName(QStringLiteral("script"))->SetAsString(texte);
        FMemo->setText(texte);
    }
    if (!FMoteur)
        FMoteur = std::make_unique<TKvScriptPascal>();
    FMoteur->fsScript().IncludePath() = QStringList{QFileInfo(fichier).absolutePath()};
    QString erreur;
    QStringList source = FMemo->text().split(QLatin1Char('\n'));
    for (QString &l : source)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    if (!FMoteur->PrepareScript(erreur, &source)) {
        SetModifiedByUser(true);
        throw Exception(erreur);
    }
    {
        const TDataChgGuard g(CompteurDataChg());
        FScripts.FieldByName(QStringLiteral("ilcode"))->SetAsBytes(FMoteur->fsScript().CompiledCode());
    }
    SetModifiedByUser(true);
}

void TFrDialogue::ScriptPasButtonClick() {
    if (Getreadonly())
        return;
    // The session's scripts folder is the one proposed, unless the record names a file already.
    QString chemin = FScripts.FieldByName(QStringLiteral("path"))->AsString();
    if (chemin.isEmpty() && InfoUserDossier())
        chemin = InfoUserDossier()->ScriptPath();
    if (!Prompts::ChoisirFichierOuvrir(
            QStringLiteral("Choisir un script pascal"),
            QStringLiteral("Script pas (*.pas);;Script compilé (*.ilc);;Tous (*.*)"), chemin))
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        EnEdition();
        FScripts.FieldByName(QStringLiteral("path"))
            ->SetAsString(QDir::toNativeSeparators(QFileInfo(chemin).absoluteFilePath()));
    }
    SetModifiedByUser(true);
    ScriptPasPropertiesEditValueChanged();
}

void TFrDialogue::ScriptPasPropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    FCheminVu = FScriptPas->text();
    btactualiseClick();
}

void TFrDialogue::AfficherType() {
    const TDataChgGuard g(CompteurDataChg());
    TField *type = FScripts.Active() ? FScripts.FindField(QStringLiteral("typex")) : nullptr;
    FType->SetItemIndex(type ? int(TypesScript().indexOf(type->DisplayText())) : -1);
}

void TFrDialogue::TypeChoisi() {
    if (flgDataChg() || !FScripts.Active())
        return;
    const QString libelle = FType->currentText();
    {
        const TDataChgGuard g(CompteurDataChg());
        EnEdition();
        FScripts.FieldByName(QStringLiteral("typex"))->SetText(libelle);
    }
    SetModifiedByUser(true);
}

namespace {
const TInscription gInscriptionFrDialogue([] {
    InscrirePage(PageClasseOf<TFrDialogue>(), TSD_EXECUTESCRIPT);
});
} // namespace
