/*
 * Runs stored reports on one shared report object: a model is loaded into FReport, its variables
 * are set, FEngine prepares the pages, and a channel previews, prints or exports them. FCourant is
 * the model behind FReport and tells a save where the design belongs. The designer edits this same
 * FReport, which is why runs and previews are refused while it is open. Pages and print options
 * outlive a run, so several runs can be gathered and sent by one later Print().
 */
#include "reports/RapportMoteur.h"
#include "reports/DataScriptRapport.h"
#include "reports/RapportParametres.h"

#include "data/KvCoreTypes.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvSession.h"
#include "kit/Kv7PrintGrid.h"
#include "kit/KvRptConcepteur.h"
#include "kit/KvRptPg.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/prompts/Prompts.h"
#include "platform/report/ReportOutputs.h"
#include "shell/actions/ServicesCommandes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

namespace {
const QString TexteSansContenu = QStringLiteral("Le rapport « %1 » n'a ni contenu en base ni fichier.");
} // namespace

// FEngine keeps working on the FReport it receives here, so later code refills that object instead
// of replacing it. FReport is declared before FEngine in the class and therefore exists by this
// point.
TRapportMoteur::TRapportMoteur() : FEngine(FReport), FPgComponents(std::make_unique<TRptPgComposants>()) {
    FEngine.AddFunction(
        TRptFunction{QStringLiteral("function MontantLettre(valeur: Double; monnaie: String): String"),
                     QStringLiteral("VELMOR"), QStringLiteral("Convertit un montant en lettres"),
                     [](TPsCall &c) { return AppelFonction(QStringLiteral("MONTANTLETTRE"), c.Args); }});
}

TRapportMoteur::~TRapportMoteur() {
    FCourant.reset();
    // A window may only go while the application lives; at the very end of the program the
    // window system is gone already.
    if (!QCoreApplication::instance())
        (void)FDesigner.release();
}

TRapportMoteur *RapportMoteurInstalle() {
    // The installed engine may be of another class; the pointer cast then gives null instead of
    // raising.
    return RapportMoteurCharge() ? dynamic_cast<TRapportMoteur *>(&RapportMoteur()) : nullptr;
}

bool TRapportMoteur::ConcepteurOuvert() const {
    return FDesigner && FDesigner->EstOuvert();
}

bool TRapportMoteur::ChargerRapport(const TGUID &AId) {
    FCourant.reset();
    // The model is built in a local first: if CreateFromId raises, Courant stays null rather than
    // pointing to a half-read model. It is handed over before the report is loaded, because
    // callers read its title or file name when the answer is false.
    auto modele = std::make_unique<TDataScriptRap>();
    modele->CreateFromId(AId);
    FCourant = std::move(modele);
    return FCourant->LoadFastReport(FReport);
}

void TRapportMoteur::ChargerOuRefuser(const TGUID &AId) {
    if (!ChargerRapport(AId))
        throw Exception(TexteSansContenu.arg(FCourant->Titre));
}

void TRapportMoteur::OuvrirDesigner() {
    // The designer is created at the first opening and then kept, so the save event is attached
    // once.
    if (!FDesigner) {
        FDesigner = std::make_unique<TKvRptConcepteur>();
        FDesigner->OnEnregistrer = [this](TRptReport &r, bool s) {
            return EnregistrerDepuisConcepteur(r, s);
        };
    }
    FDesigner->Ouvrir(FReport, false);
}

void TRapportMoteur::OuvrirConcepteur() {
    if (ConcepteurOuvert()) {
        FDesigner->AuPremierPlan();
        return;
    }
    // Without a current model, a save from the blank report goes through "save as".
    FCourant.reset();
    FReport.Clear();
    FReport.FileName.clear();
    OuvrirDesigner();
}

void TRapportMoteur::ConcevoirRapport(const TGUID &AId) {
    if (ConcepteurOuvert()) {
        Prompts::ShowInformation(QStringLiteral(
            "Le concepteur d'états est déjà ouvert : fermez-le avant d'éditer un autre rapport."));
        FDesigner->AuPremierPlan();
        return;
    }
    // A model without content is not an error here: the design starts blank but takes the model's
    // file name, which lets a plain save find its way back into that model.
    if (!ChargerRapport(AId)) {
        FReport.Clear();
        FReport.FileName = FCourant->Fichier;
    }
    // The designer's preview runs the report as a run does: the session's variables first.
    VariablesSession();
    FCourant->AppliquerValeursParDefaut(FReport);
    OuvrirDesigner();
}

bool TRapportMoteur::EnregistrerDepuisConcepteur(TRptReport &AReport, bool ASaveAs) {
    // A save goes into the model when it is a plain one, concerns the shared report, and the file
    // name still matches the model's, ignoring case. On failure FCourant is kept, so the user can
    // try again.
    if (!ASaveAs && &AReport == &FReport && FCourant &&
        AReport.FileName.compare(FCourant->Fichier, Qt::CaseInsensitive) == 0) {
        try {
            FCourant->EnregistrerModele(AReport);
        } catch (const std::exception &e) {
            Prompts::ShowError(QStringLiteral("Enregistrement du rapport impossible : ") +
                               MessageException(e));
            return false;
        }
        if (OnRapportEnregistre)
            OnRapportEnregistre(FCourant->Id);
        return true;
    }
    // Saved under another name, the designed report belongs to no model any more.
    FCourant.reset();
    return FDesigner && FDesigner->EnregistrerSous();
}

// Called after loading, since NUMRAP comes from FCourant. Without a session the names are set to
// empty text, so the shared report keeps no value from an earlier run.
void TRapportMoteur::VariablesSession() {
    TInfoUserDossier *session = InfoUserDossierExistant();
    FReport.SetVariable(QStringLiteral("DOSSIER"), session ? session->NomDossier() : QString());
    FReport.SetVariable(QStringLiteral("UTILISATEUR"), session ? session->Username() : QString());
    FReport.SetVariable(QStringLiteral("NUMRAP"), FCourant ? FCourant->Cle : QString());
}

void TRapportMoteur::Preparer(bool AClear) {
    // The connection is set at each preparation, so the queries use the one current at that
    // moment. AClear false adds the new pages to those already prepared.
    FPgComponents->SetDefaultDatabase(GetFactDatabase());
    FEngine.PrepareReport(AClear);
}

void TRapportMoteur::Montrer() {
    if (ApercuRapport())
        ApercuRapport()(FEngine.Prepared(), FCourant ? FCourant->Titre : FReport.Name, nullptr);
}

void TRapportMoteur::Apercu(const TGUID &AId) {
    if (ConcepteurOuvert()) {
        Prompts::ShowInformation(QStringLiteral("Fermez le concepteur d'états avant de lancer un aperçu."));
        return;
    }
    ChargerOuRefuser(AId);
    VariablesSession();
    FCourant->AppliquerValeursParDefaut(FReport);
    Preparer(true);
    Montrer();
}

void TRapportMoteur::MiseEnFormeExport(TRptReport &AReport) {
    for (TRptObject *page : AReport.Pages()) {
        page->SetFlag(QStringLiteral("EndlessHeight"), true);
        // Display formats of this report layer are number formats: exported numbers stay plain.
        page->Walk([](TRptObject &o) {
            if (o.Kind() == RptKind::Text && !o.Prop(QStringLiteral("DisplayFormat")).trimmed().isEmpty())
                o.SetProp(QStringLiteral("DisplayFormat"), QStringLiteral("#0.########"));
        });
    }
}

void TRapportMoteur::Executer(const TGUID &AId, TRapportParametres *AParams, const QStringList *AListParam,
                              TRapportCanal ACanal, bool AShowPrinterDialog, const QString &AFichierExport,
                              bool AAjouterPages) {
    if (ConcepteurOuvert())
        throw Exception(QStringLiteral("Fermez le concepteur d'états avant d'exécuter un rapport."));
    // Loading stays outside the try block: when it fails there may be no model to store the values
    // into.
    ChargerOuRefuser(AId);
    // The next run starts from what the user entered, whether this one succeeds or not.
    auto stocker = [&] {
        if (!AParams)
            return;
        QStringList noms, valeurs;
        AParams->ValeursSaisies(noms, valeurs);
        FCourant->EnregistrerValeurs(noms, valeurs);
    };
    try {
        VariablesSession();
        if (AParams)
            AParams->AppliquerAuRapport(FReport);
        else
            FCourant->AppliquerValeursParDefaut(FReport);
        if (AListParam)
            for (const QString &l : *AListParam) {
                const qsizetype eq = l.indexOf(QLatin1Char('='));
                // The first "=" separates name and value, and lines without a name or without "="
                // are ignored. "DATE = a=b" sets DATE to " a=b": the name is trimmed, the value is
                // not. These lines are applied last so that they win over the parameters.
                if (eq > 0)
                    FReport.SetVariable(l.left(eq).trimmed(), l.mid(eq + 1));
            }
        const QString titre = FCourant->Titre;
        switch (ACanal) {
        case rcApercu:
            FPrintOptions = TRptPrintOptions{true, titre};
            Preparer(true);
            Montrer();
            break;
        case rcImpression:
            Preparer(true);
            FPrintOptions = TRptPrintOptions{AShowPrinterDialog, titre};
            RptPrint(FEngine.Prepared(), FPrintOptions);
            break;
        case rcExportApercu:
            MiseEnFormeExport(FReport);
            FPrintOptions = TRptPrintOptions{true, titre};
            Preparer(true);
            Montrer();
            break;
        case rcExportCsv:
            // The file name and the old file are dealt with before preparation, so an unusable
            // target stops the run before any query is made.
            if (AFichierExport.isEmpty())
                throw Exception(QStringLiteral("Fichier d'export CSV non précisé."));
            if (QFile::exists(AFichierExport) && !QFile::remove(AFichierExport))
                throw Exception(QStringLiteral("Impossible de remplacer le fichier %1.").arg(AFichierExport));
            MiseEnFormeExport(FReport);
            Preparer(true);
            RptExportCsv(FEngine.Prepared(), AFichierExport, QLatin1Char(';'));
            break;
        case rcPreparationImpression:
            try {
                // Nothing is printed on this channel; the pages wait for Print(). For three runs
                // A, B and C with AAjouterPages false, true, true, the pages of all three are
                // gathered.
                Preparer(!AAjouterPages);
            } catch (const std::exception &) {
                throw Exception(QStringLiteral("Préparation de l'impression impossible : %1").arg(titre));
            }
            // The title of the first run in a batch is kept: A, B and C above print as one job
            // titled A.
            if (FPrintOptions.Title.isEmpty() || !AAjouterPages)
                FPrintOptions.Title = titre;
            FPrintOptions.ShowDialog = AShowPrinterDialog;
            break;
        }
    } catch (...) {
        stocker();
        throw;
    }
    stocker();
}

void TRapportMoteur::Executer(const TGUID &AId, const QString &, const QStringList &AListParam,
                              TRapportCanal ACanal, bool AShowPrinterDialog, const QString &AFichierExport,
                              bool AAjouterPages) {
    // With no parameter object, the model's default values apply and nothing is stored back.
    Executer(AId, nullptr, &AListParam, ACanal, AShowPrinterDialog, AFichierExport, AAjouterPages);
}

bool TRapportMoteur::Print() {
    return RptPrint(FEngine.Prepared(), FPrintOptions);
}

TPsValue TRapportMoteur::AppelFonction(const QString &ANom, const std::vector<TPsValue> &AArgs) {
    // Missing arguments are tolerated: no amount counts as 0 and no currency as empty text.
    if (ANom.compare(QLatin1String("MONTANTLETTRE"), Qt::CaseInsensitive) == 0)
        return TPsValue(AmountToWords(AArgs.empty() ? 0.0 : AArgs[0].ToDouble(),
                                      AArgs.size() > 1 ? AArgs[1].ToStr() : QString()));
    return TPsValue::Null();
}

namespace {
TRapportMoteur &MoteurRapportsUnique() {
    // Built at first use, so it does not depend on the order in which static objects of different
    // source files are initialised.
    static TRapportMoteur moteur;
    return moteur;
}
const TInscription gInscriptionMoteurRapports(
    [] {
        InstallerRapportMoteur(&MoteurRapportsUnique());
        ServicesCommandes().OuvrirConcepteur = [] { MoteurRapportsUnique().OuvrirConcepteur(); };
    },
    [] {
        InstallerRapportMoteur(nullptr);
        ServicesCommandes().OuvrirConcepteur = nullptr;
    });
} // namespace
