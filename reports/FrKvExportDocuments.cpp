/*
 * Runs a modal-style choice of export script for a given list of document ids, then turns the
 * chosen script's text into one background export task. ExportDocsOuvrir puts the ids into the
 * window's parameters; the frame lists the scripts, and ChoisirScript loads one and builds its
 * inputs. FScripts and the combo box share the same positions, and FChargement mutes the combo's
 * signal while both are refilled. BoutonOk writes the entered values and then the ids into the
 * text, and starts the task with a callback that carries its own copy of the ids. That callback,
 * DocumentsExportTermine, has the server mark the documents once the export has succeeded.
 */
#include "reports/FrKvExportDocuments.h"

#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "kit/KvRapportMoteur.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "reports/DataScriptListes.h"
#include "reports/FrKvCollection.h"
#include "reports/FrKvEditExpData.h"
#include "reports/ParametresScript.h"
#include "reports/RapportParametres.h"
#include "shell/ActionsRegistry.h"
#include "shell/tasks/ProgresTaches.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

// Right looked up in the actions registry; it decides whether the build button shows and which
// wording the empty-list label gets.
const char *const ExportDocsDroitScripts = "rapports.construction-scripts";

// Every export script but those hidden from the user's group, those of document print models first.
const char *const ExportDocsSqlScripts =
    "SELECT e.id, e.TITRE\r\n"
    "FROM EXPORTDATA e\r\n"
    "WHERE NOT EXISTS (SELECT 1 FROM DRA_EXPORTDATA d\r\n"
    "                  JOIN UTILISATEURS u ON u.usergroup_id = d.usergroup_id\r\n"
    "                  WHERE u.id = public.get_current_user_id()\r\n"
    "                    AND d.codecat_id = e.id AND d.attrib = 0)\r\n"
    "ORDER BY (e.codeclass_id IS NOT DISTINCT FROM :class) DESC, e.TITRE";

const char *const ExportDocsSqlMarquer = "SELECT documents_exportes(CAST(:documents AS uuid[]))";

// Compares the whole name, ignoring case and outer spaces: " codefacts " matches, "CODEFACTS2"
// does not.
bool ExportDocsEstCodefacts(const QString &ANom) {
    return ANom.trimmed().compare(QLatin1String("CODEFACTS"), Qt::CaseInsensitive) == 0;
}

// The lambda holds ADocuments by reference, so it relies on execute calling it before returning;
// the ids are copied into the parameters there.
void ExportDocsOuvrir(const QList<TGUID> &ADocuments) {
    Formes().execute(FormeClasseOf<TFoKvExportDocuments>(), [&](TCustomInfoParams &p) {
        if (auto *e = dynamic_cast<TExportDocumentsInfoParams *>(&p))
            e->Documents = ADocuments;
    });
}

} // namespace

// An empty list gives "{}", which PostgreSQL reads as an empty array.
QString DocumentsLitteralTableau(const QList<TGUID> &ADocuments) {
    QStringList ids;
    for (const TGUID &g : ADocuments)
        ids << GuidToText(g);
    return QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The cast is what keeps an empty list valid: PostgreSQL refuses a bare ARRAY[] because it cannot
// tell the element type.
QString DocumentsTableauSql(const QList<TGUID> &ADocuments) {
    QStringList ids;
    for (const TGUID &g : ADocuments)
        ids << QLatin1Char('\'') + GuidToText(g) + QLatin1Char('\'');
    return QStringLiteral("ARRAY[") + ids.join(QLatin1Char(',')) + QStringLiteral("]::uuid[]");
}

void DocumentsExportTermine(const QList<TGUID> &ADocuments, bool ASucces) {
    if (!ASucces)
        return;
    // The export is already finished here, so a failed stamping is logged and shown instead of
    // being thrown back at whoever called the callback.
    try {
        // A SELECT in form only: the function it calls changes the documents, hence the write
        // query.
        auto q = TKvPgSql::CreateWrite(QString::fromLatin1(ExportDocsSqlMarquer), true);
        // The array literal as text: the server reads it as the uuid[] its CAST declares.
        q->ParamByName(QStringLiteral("documents"))->SetAsText(DocumentsLitteralTableau(ADocuments), 0);
        q->Execute();
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("TFrKvExportDocuments.documents_exportes"));
        Prompts::ShowWarning(QStringLiteral("Exportation terminée, mais les documents n'ont pas pu être "
                                            "verrouillés :\n") +
                             MessageException(e));
    }
}

void TExportDocumentsInfoParams::assign(const TCustomInfoParams &info) {
    TCustomInfoParams::assign(info);
    // Parameters of another class are accepted too; then only the base values are copied and
    // Documents keeps its content.
    if (const auto *p = dynamic_cast<const TExportDocumentsInfoParams *>(&info))
        Documents = p->Documents;
}

// ---------------------------------------------------------------------------------------------

TFrKvExportDocuments::TFrKvExportDocuments(QWidget *AOwner)
    : TFrBaseFiche(AOwner, InfoParamsClassOf<TExportDocumentsInfoParams>()) {
    setObjectName(QStringLiteral("FrKvExportDocuments"));
    GrpRoot()->SetShowCaption(false);
    // Created here rather than in CreateFrame; the inputs of every script chosen later are built
    // inside this one group.
    FGParams = GrpRoot()->AddGroup(QStringLiteral("GParams"), QStringLiteral("Paramètres"));
    FGParams->SetAlignHorz(ahClient);
    FGParams->SetAlignVert(avClient);
}

// Defined in this unit because the header only forward-declares the two held types, and unique_ptr
// needs them complete to delete them.
TFrKvExportDocuments::~TFrKvExportDocuments() {
    FParams.reset();
    FExp.reset();
}

void TFrKvExportDocuments::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    // Zero or one document gives the singular title; three give "Exportation de 3 documents".
    const int n = int(InfoParams()->Documents.size());
    if (FormParent())
        SetTitleForm(n < 2 ? QStringLiteral("Exportation du document")
                           : QStringLiteral("Exportation de %1 documents").arg(n));
    const bool construire = RegistreActions().Autorisee(QLatin1String(ExportDocsDroitScripts));

    // Position 0 here and 1 for the label below put both ahead of GParams, which the constructor
    // has already added.
    TLayoutGroup *haut = GrpRoot()->AddGroup(QStringLiteral("grpScript"), QString(), 0);
    haut->SetShowCaption(false);
    haut->SetShowBorder(false);
    haut->SetDirection(ldHorizontal);
    haut->SetAlignHorz(ahClient);
    FcbScript = new QComboBox;
    FcbScript->setObjectName(QStringLiteral("cbScript"));
    FcbScript->setEditable(false);
    FcbScript->setMaxVisibleItems(20);
    TLayoutItem *itmScript = haut->AddItem(QStringLiteral("itmScript"), FcbScript, QStringLiteral("Script"));
    itmScript->SetAlignHorz(ahClient);
    FbtConstruire = new QPushButton(QStringLiteral("Construire les scripts..."));
    FbtConstruire->setObjectName(QStringLiteral("btConstruire"));
    // Keeps Enter in the dialog from opening the script manager when this button has the focus.
    FbtConstruire->setAutoDefault(false);
    FbtConstruire->setFixedWidth(170);
    TLayoutItem *itmConstruire = haut->AddItem(QStringLiteral("itmConstruire"), FbtConstruire);
    itmConstruire->SetShowCaption(false);
    itmConstruire->SetAlignHorz(ahRight);
    itmConstruire->SetVisible(construire);
    connect(FbtConstruire, &QPushButton::clicked, this,
            [this] { TraiterAction([this] { ConstruireScripts(); }); });

    FlbAucun = new QLabel(
        construire ? QStringLiteral("Aucun script d'exportation : créez-en un avec le bouton ci-dessus.")
                   : QStringLiteral("Aucun script d'exportation n'est disponible."));
    FlbAucun->setObjectName(QStringLiteral("lbAucun"));
    FlbAucun->setAttribute(Qt::WA_TranslucentBackground);
    FItmAucun = GrpRoot()->AddItem(QStringLiteral("ItmAucun"), FlbAucun, QString(), 1);
    FItmAucun->SetShowCaption(false);
    FItmAucun->SetAlignHorz(ahClient);

    // Must exist before ChargerScripts runs, since ChoisirScript uses FParams without testing it.
    FParams = std::make_unique<TRapportParametres>(FGParams, this, kvSt(), QString(), nullptr);
    // Left alone while the list is rebuilt (FChargement).
    connect(FcbScript, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!FChargement)
            TraiterAction([this, i] { ChoisirScript(i); });
    });
    // Comes last: it touches the combo box, the label's item and the inputs, all built above.
    ChargerScripts();
}

void TFrKvExportDocuments::ChargerScripts() {
    // Taken before anything is cleared; on the first call no script is loaded and the id stays
    // empty.
    const TGUID avant = FExp ? FExp->Id : TGUID();
    FChargement = true;
    // Clearing the combo and adding its first item both change the current index; without
    // FChargement each would trigger a ChoisirScript on a half-filled list.
    FcbScript->clear();
    FScripts.clear();
    int position = 0;
    try {
        auto q = TKvPgSql::CreateRead(QString::fromLatin1(ExportDocsSqlScripts), true);
        // The query compares classes with IS NOT DISTINCT FROM, so a script without a class counts
        // as false and sorts after the matches. A plain "=" would give null, which PostgreSQL puts
        // first in descending order.
        q->ParamByName(QStringLiteral("class"))->SetAsGuid(TFrKvCollection::ClasseModelesDocuments());
        for (q->Execute(); !q->Eof(); q->Next()) {
            const TGUID id = q->AsUuid(0);
            // If the script chosen before is now third, position becomes 2; if it has gone,
            // position stays 0 and the first script is taken.
            if (id == avant && !avant.IsEmpty())
                position = int(FScripts.size());
            // Pushed together with the combo item, so that a combo index can be used directly as
            // an index into FScripts.
            FScripts.push_back(id);
            FcbScript->addItem(q->AsString(1));
        }
    } catch (...) {
        // Without this reset a failed query would leave the combo ignoring the user's later
        // choices.
        FChargement = false;
        throw;
    }
    const bool scripts = !FScripts.empty();
    FcbScript->setEnabled(scripts);
    FItmAucun->SetVisible(!scripts);
    if (scripts)
        FcbScript->setCurrentIndex(position);
    try {
        // Called directly because the signal is still muted. It also reloads a script whose
        // position has not changed, as its content may have been edited in the manager. With an
        // empty list, -1 clears the inputs and the script.
        ChoisirScript(scripts ? position : -1);
    } catch (...) {
        FChargement = false;
        throw;
    }
    FChargement = false;
}

void TFrKvExportDocuments::ChoisirScript(int APosition) {
    // The inputs are emptied before the script they were built from is released.
    FParams->Vider();
    FExp.reset();
    bool avecParams = false;
    if (APosition >= 0 && APosition < int(FScripts.size())) {
        auto exp = std::make_unique<TDataScriptExp>();
        exp->CreateFromId(FScripts[size_t(APosition)]);
        // Assigned only after a successful load: if CreateFromId throws, FExp stays null and
        // BoutonOk asks for a script.
        FExp = std::move(exp);
        // CODEFACTS gets no input because BoutonOk fills it from the document list. A script with
        // no other parameter leaves avecParams false, and the whole group is hidden.
        for (const TDataParamRap &p : FExp->Param) {
            if (ExportDocsEstCodefacts(p.Param))
                continue;
            FParams->Ajouter(p);
            avecParams = true;
        }
    }
    FGParams->SetVisible(avecParams);
}

void TFrKvExportDocuments::ConstruireScripts() {
    // With a reading procedure the registry opens the manager modally and returns once it closes.
    Formes().execute(FormeClasseOf<TFoKvEditExpData>(), {}, [](TCustomInfoParams &) {});
    // Reads the list again, since scripts may have been added, renamed or removed in the manager.
    ChargerScripts();
}

// Virtual, so that a derived class can replace the real start of the task; the single task is
// passed on as a list of one.
bool TFrKvExportDocuments::LancerExport(const TExportTache &ATache, TNotifyThreadDone AFin) {
    return LancerExportDonnees({ATache}, std::move(AFin));
}

void TFrKvExportDocuments::BoutonOk() {
    // Set first: the window closes only once the export is started.
    InfoParams()->flgError = true;
    TraiterAction([this] {
        // Null when the list is empty or when the last load failed.
        if (!FExp) {
            Prompts::ShowWarning(QStringLiteral("Choisissez un script d'exportation"));
            return;
        }
        const QString sortie = FExp->Sortie.trimmed();
        if (sortie.isEmpty()) {
            Prompts::ShowWarning(QStringLiteral("Le fichier résultat n'est pas défini pour ce script"));
            return;
        }
        const QString texte = FExp->LireTexte();
        // Looked for anywhere in the text and in any case, so "@@codefacts" passes. A script that
        // never mentions it would ignore the selection, yet the selected documents would still be
        // stamped afterwards.
        if (!texte.toUpper().contains(QLatin1String("CODEFACTS"))) {
            Prompts::ShowWarning(QStringLiteral("Ce script ne reçoit pas les documents sélectionnés.\n"
                                                "Ajoutez à sa requête : WHERE f.id = ANY(@@CODEFACTS)"));
            return;
        }
        const QList<TGUID> documents = InfoParams()->Documents;
        static const QRegularExpression finDeLigne(QStringLiteral("\r\n|\r|\n"));
        // Entered values go in first; CODEFACTS is still untouched then, having been left out of
        // FParams. "\r\n" stands first in the pattern so that it counts as one break: "a\r\nb\r\n"
        // splits into "a", "b" and an empty last entry, dropped below.
        QStringList lignes = AppliquerParametresScript(texte, *FParams).split(finDeLigne);
        // The text ends with a line break: no line after it.
        if (!lignes.isEmpty() && lignes.last().isEmpty())
            lignes.removeLast();
        // Receives the ids both as an SQL expression and as a bare array literal.
        RemplacerParametreScript(lignes, QStringLiteral("CODEFACTS"), DocumentsTableauSql(documents),
                                 DocumentsLitteralTableau(documents));
        TExportTache tache;
        tache.Titre = FExp->Titre;
        // Every line break becomes "\n", with one closing the text: the lines "a" and "b" give
        // "a\nb\n".
        tache.Script = lignes.join(QLatin1Char('\n')) + QLatin1Char('\n');
        tache.Sortie = sortie;
        tache.Separateur = FExp->Separateur;
        QStringList noms, valeurs;
        FParams->ValeursSaisies(noms, valeurs);
        // Stored before the start is attempted, so the values are kept even when another export is
        // already running.
        FExp->EnregistrerValeurs(noms, valeurs);
        // The callback captures the ids by value and nothing of the frame, as the window may be
        // gone when the export ends.
        if (!LancerExport(tache, [documents](bool ASucces) { DocumentsExportTermine(documents, ASucces); })) {
            Prompts::ShowWarning(QStringLiteral("Une exportation de données est déjà en cours."));
            return;
        }
        // Reached only after a successful start; every earlier return, or an exception, leaves
        // flgError true.
        InfoParams()->flgError = false;
        SetModifiedByUser(false);
    });
}

// ---------------------------------------------------------------------------------------------

TFoKvExportDocuments::TFoKvExportDocuments(QWidget *AOwner) : TFoBase(AOwner) {
    setObjectName(QStringLiteral("FoKvExportDocuments"));
    setWindowTitle(QStringLiteral("Exportation de documents"));
    SetFormStyle(fsNormal);
    resize(580, 320);
}

// The parameters are ignored: this window has a single frame class.
TFrBaseFicheClass TFoKvExportDocuments::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvExportDocuments>();
}

namespace {
// The first function registers the window and installs the opener; the second replaces that opener
// with an empty one.
const TInscription gInscriptionExportDocuments(
    [] {
        InscrireFenetre("{CF638D85-CCD9-471E-B2BB-2D20175C4A50}", FormeClasseOf<TFoKvExportDocuments>(),
                        InfoParamsClassOf<TExportDocumentsInfoParams>());
        InstallerExportDocuments(ExportDocsOuvrir);
    },
    [] { InstallerExportDocuments({}); });
} // namespace
