// The commercial wizard's report library, its report grid and installation, the set-up payload
// its grids give, and the application on the open dossier, over a real dossier offscreen.

#include "wizards/CommercialAssistantRapports.h"
#include "data/InterfaceSession.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "platform/JsonFull.h"
#include "platform/grid/GridMemorySource.h"
#include "platform/grid/GridTableView.h"
#include "platform/prompts/Prompts.h"
#include "tests/support/PgDossierTest.h"
#include "wizards/CommercialAssistantTables.h"
#include "wizards/FrCommercialAssistant.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <memory>

using namespace CommercialAssistant;

namespace {

// Same need as in the test above: accented literals are UTF-8 bytes and must be decoded before
// they are compared with widget texts.
QString Arp(const char *s) {
    return QString::fromUtf8(s);
}

// Opening for writing truncates, so a test may write the same path again with other content. The
// file is flushed and closed when f goes out of scope. A failed assertion returns from this helper
// alone; the calling test goes on.
void ArpEcrire(const QString &AChemin, const QByteArray &AOctets) {
    QFile f(AChemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << AChemin.toStdString();
    f.write(AOctets);
}

// Gives the keys in the order the object holds them. The comparisons made with it therefore check
// the order of the keys as well as their presence.
std::vector<std::string> ArpCles(const TJsonValue &AObjet) {
    std::vector<std::string> r;
    for (auto it = AObjet.begin(); it != AObjet.end(); ++it)
        r.push_back(it.key());
    return r;
}

// Returns a reference into the library it is given, so the library must outlive the result. An
// unknown file records a failure and gives an empty object, which lets the test continue to its
// other checks.
const TJsonValue &ArpRapport(const TJsonValue &ABiblio, const char *AFichier) {
    for (const TJsonValue &r : ABiblio)
        if (r.value("fichier", std::string()) == AFichier)
            return r;
    static const TJsonValue vide = TJsonValue::object();
    ADD_FAILURE() << "no report " << AFichier;
    return vide;
}

// The folder chooser answers what the test says.
class TArpInterfaceSession : public IInterfaceSession {
public:
    // Left empty, it plays a user who cancels the dialog.
    QString Reponse;
    // Keeps the path the wizard proposed on opening, for the test to look at afterwards.
    QString Propose;
    // A cancelled choice returns false and leaves APath as it was.
    bool ChoisirRepertoire(QObject *, QString &APath) override {
        Propose = APath;
        if (Reponse.isEmpty())
            return false;
        APath = Reponse;
        return true;
    }
};

} // namespace

// ---- library, folders, choice, what is sent

TEST(BibliothequeRapports, TheProgramCarriesTheSixtyThreeReportsInOrder) {
    // No fallback file is given, so whatever is read here comes from the resource.
    const TJsonValue b = LireBibliotheque(RessourceBibliotheque(), QString());
    ASSERT_EQ(b.size(), 63u);
    // First, middle and last entries fix the order, on which the row numbers used in the grid
    // tests rest.
    EXPECT_EQ(b.front()["fichier"], "RW.MF-BL-QUT-IF-TR.fr4");
    EXPECT_EQ(b[22]["fichier"], "VL.COMPTE CLIENT-FOURNISSEUR.fr4");
    EXPECT_EQ(b.back()["fichier"], "TA.MF-BRF-SANS TVA.fr4");
    for (const TJsonValue &r : b) {
        // The list is exact: an additional, missing or moved key fails, for every report.
        EXPECT_EQ(ArpCles(r), (std::vector<std::string>{"fichier", "titre", "classe", "profils", "defaut",
                                                        "doc_typex", "doc_categorie", "params"}));
        // Each name of the library must pass the very check that guards reading from the folder,
        // or that report could never be installed.
        EXPECT_TRUE(NomFichierRapportSur(Json::FromStd(r["fichier"].get<std::string>())));
    }
    // A parameter carries the same kind, caption and default wherever it appears.
    const TJsonValue &releve = ArpRapport(b, "VL.COMPTE CLIENT.fr4");
    ASSERT_EQ(releve["params"].size(), 4u);
    // Comparing the dumped text also catches a number that became a string, or keys in another
    // order.
    EXPECT_EQ(releve["params"][0].dump(), TJsonValue({{"param", "CATCOMPTE"},
                                                      {"typex", 57},
                                                      {"titre", "Catégorie compte tiers"},
                                                      {"valeur", "@CATCOMPTE"}})
                                              .dump());
    // A report without parameters still carries the key, with an empty list.
    EXPECT_TRUE(ArpRapport(b, "VL.LISTE DES CLIENTS.fr4")["params"].empty());
}

TEST(BibliothequeRapports, FallsBackOnTheFileAndReadsNothingElseAsALibrary) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fichier = dir.filePath(QStringLiteral("biblio.json"));
    const QString absente = dir.filePath(QStringLiteral("absente.json"));
    ArpEcrire(fichier, R"({"version":1,"rapports":[{"fichier":"A.fr4"},{"fichier":"B.fr4"}]})");
    // The resource path given here does not exist, which sends the reading on to the file.
    EXPECT_EQ(LireBibliotheque(absente, fichier).size(), 2u);
    // The resource comes first when the program holds it.
    EXPECT_EQ(LireBibliotheque(RessourceBibliotheque(), fichier).size(), 63u);
    // Broken JSON, a "rapports" that is an object, a bare list without its envelope, and an empty
    // file. Each must give an empty array and not null, so that callers can loop over the result
    // without a test.
    const struct {
        const char *texte;
    } invalides[] = {
        {"{pas du json"}, {R"({"rapports":{"fichier":"A.fr4"}})"}, {R"([{"fichier":"A.fr4"}])"}, {""}};
    for (const auto &c : invalides) {
        ArpEcrire(fichier, c.texte);
        const TJsonValue b = LireBibliotheque(absente, fichier);
        EXPECT_TRUE(b.is_array() && b.empty()) << c.texte;
    }
    // With neither source present the library is empty, and no exception leaves the function.
    EXPECT_TRUE(LireBibliotheque(absente, absente).empty());
    // A computation on the path alone, nothing on disk: one level up from the program's folder,
    // then down into the resources.
    EXPECT_EQ(FichierSecoursBibliotheque(QStringLiteral("/opt/velmor/bin")),
              QStringLiteral("/opt/velmor/RESSOURCES/COMMERCIAL/bibliotheque-rapports.json"));
}

// The candidates come in order: beside the program's parent, beside the program, then in the
// configuration folder.
TEST(BibliothequeRapports, TheFolderIsTheFirstCandidateHoldingATemplate) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString programme = dir.filePath(QStringLiteral("bin"));
    const QString config = dir.filePath(QStringLiteral("config"));
    // Only the second and third folders are made. The first candidate stays absent from the disk
    // for the whole test.
    QDir().mkpath(programme + QStringLiteral("/RAPPORTS"));
    QDir().mkpath(config + QStringLiteral("/RAPPORTS"));
    // The trailing slash is there on purpose: it must not change the parent folder that is worked
    // out.
    const QStringList c = CandidatsDossierRapports(programme + QLatin1Char('/'), config);
    ASSERT_EQ(c,
              (QStringList{dir.filePath(QStringLiteral("RAPPORTS")), programme + QStringLiteral("/RAPPORTS"),
                           config + QStringLiteral("/RAPPORTS")}));
    // An empty configuration path takes its candidate out of the list, rather than giving
    // "/RAPPORTS" at the root.
    EXPECT_EQ(CandidatsDossierRapports(programme, QString()).size(), 2);
    // None holds a template: the first; another file kind does not count.
    ArpEcrire(programme + QStringLiteral("/RAPPORTS/notes.txt"), "x");
    // The first candidate is answered although it does not exist, so there is a folder to show
    // even when no template is found.
    EXPECT_EQ(PremierDossierRapports(c), c[0]);
    ArpEcrire(config + QStringLiteral("/RAPPORTS/VL-ETAT-104.fr4"), "x");
    // The last candidate wins while it alone holds a template; once the second gets one too, the
    // earlier place takes over.
    EXPECT_EQ(PremierDossierRapports(c), c[2]);
    ArpEcrire(programme + QStringLiteral("/RAPPORTS/VL-ETAT-104.fr4"), "x");
    EXPECT_EQ(PremierDossierRapports(c), c[1]);
    EXPECT_EQ(PremierDossierRapports({}), QString());
}

TEST(BibliothequeRapports, OnlyAPlainFileNameOfTheFolderIsEverRead) {
    // Separators of both systems are refused wherever the test runs, as is the colon of a Windows
    // drive, and a name made of spaces counts as empty.
    const struct {
        const char *nom;
        bool sur;
    } cas[] = {
        {"VL.MF-FV-AVEC TVA.fr4", true},
        {"VL-ETAT-QTF-ARTICLES-.fr4", true},
        {"../secret.fr4", false},
        {"..", false},
        {"sous/rapport.fr4", false},
        {"sous\\rapport.fr4", false},
        {"/etc/passwd", false},
        {"C:rapport.fr4", false},
        {"", false},
        {"  ", false},
    };
    for (const auto &c : cas) {
        EXPECT_EQ(NomFichierRapportSur(QString::fromUtf8(c.nom)), c.sur) << c.nom;
        // A refused name gives an empty path, so a caller that tests for an empty path cannot go
        // on to open a file outside the folder.
        EXPECT_EQ(CheminRapport(QStringLiteral("/srv/rapports"), QString::fromUtf8(c.nom)).isEmpty(), !c.sur)
            << c.nom;
    }
    // A blank folder gives no path either; otherwise the name would be looked for at the root or
    // in the working directory.
    EXPECT_TRUE(CheminRapport(QStringLiteral("  "), QStringLiteral("A.fr4")).isEmpty());
}

TEST(BibliothequeRapports, AProfileTicksItsAvailableReportsByDefaultAndSurMesureAllItsOwn) {
    const TJsonValue b = LireBibliotheque(RessourceBibliotheque(), QString());
    // Three conditions meet: the report lists the profile, it is a default, and its file is there.
    // "sur_mesure" does without the second one, but still needs the report to list it.
    const struct {
        const char *fichier, *profil;
        bool disponible, coche;
    } cas[] = {
        {"VL.MF-FP-SANS TVA.fr4", "detail", true, false},       // listed, not by default
        {"VL.MF-FP-SANS TVA.fr4", "sur_mesure", true, true},    // listed: whatever its default
        {"VL.MF-FP-SANS TVA.fr4", "SUR_MESURE", true, true},    // keys without case
        {"VL.MF-FP-SANS TVA.fr4", "negoce", true, false},       // not listed
        {"VL.MF-FV-AVEC TVA.fr4", "detail", true, true},        // listed and by default
        {"VL.MF-FV-AVEC TVA.fr4", "detail", false, false},      // absent file
        {"VL.MF-D-IMPORTATION.fr4", "importation", true, true}, // listed and by default
        {"VL.MF-D-IMPORTATION.fr4", "detail", true, false},     // not listed
    };
    for (const auto &c : cas)
        EXPECT_EQ(RapportCochePourProfil(ArpRapport(b, c.fichier), QString::fromUtf8(c.profil), c.disponible),
                  c.coche)
            << c.fichier << " " << c.profil;
}

TEST(BibliothequeRapports, TheModelSentCarriesTheGridTitleAndTheIdsThatAreGiven) {
    const TJsonValue b = LireBibliotheque(RessourceBibliotheque(), QString());
    const TJsonValue &r = ArpRapport(b, "VL.ETAT-STOCKMAG-TYPE-ART.fr4");
    // Holds one of each kind: an empty id, a null one, a key the report has no use for, and three
    // proper ids. The last three alone may reach the model.
    const TJsonValue ids = Json::Parse(QStringLiteral(
        R"({"mag_id":"","catcompte_id":"c1","catstock_id":"s1","autre":"x","tresorerie_id":null,"catprix_id":"p1"})"));
    const TJsonValue meta = MetaRapport(r, Arp("Stocks par dépôt"), &ids);
    // The ids follow the report's own keys in a fixed order: catstock_id comes before catcompte_id
    // although the source has them the other way round.
    EXPECT_EQ(ArpCles(meta), (std::vector<std::string>{"fichier", "titre", "classe", "profils", "defaut",
                                                       "doc_typex", "doc_categorie", "params", "catstock_id",
                                                       "catcompte_id", "catprix_id"}));
    EXPECT_EQ(meta["titre"], "Stocks par dépôt");
    EXPECT_EQ(meta["catstock_id"], "s1");
    // Parameters travel as the library has them; a default such as "@CATCOMPTE" is not replaced at
    // this stage.
    EXPECT_EQ(meta["params"], r["params"]);
    // Without ids the model is the report with another title, so the number of keys stays the
    // same.
    const TJsonValue sans = MetaRapport(r, Arp("T"), nullptr);
    EXPECT_FALSE(sans.contains("mag_id"));
    EXPECT_EQ(sans.size(), r.size());
    // An array where an object is expected is treated like no ids at all, and raises nothing.
    const TJsonValue pasObjet = TJsonValue::array();
    EXPECT_EQ(MetaRapport(r, Arp("T"), &pasObjet).size(), r.size());
}

TEST(BibliothequeRapports, SummaryLineAndCellReadings) {
    // The part about files not found appears when its count is above zero.
    EXPECT_EQ(ResumeInstallation(3, 2, 0), Arp("Bibliothèque de rapports : 3 créé(s), 2 mis à jour"));
    EXPECT_EQ(ResumeInstallation(0, 0, 4),
              Arp("Bibliothèque de rapports : 0 créé(s), 0 mis à jour (4 fichier(s) .fr4 introuvable(s))"));
    // Both the comma and the point are accepted as decimal sign, with spaces around. Empty, null
    // and unreadable cells fall back on the second argument, 19 here, and not on zero.
    const struct {
        QVariant v;
        double attendu;
    } decimaux[] = {
        {QStringLiteral("12,5"), 12.5}, {QStringLiteral("12.5"), 12.5}, {QStringLiteral(" 9 "), 9},
        {QVariant(7.25), 7.25},         {QStringLiteral(""), 19},       {QVariant(), 19},
        {QStringLiteral("abc"), 19},
    };
    for (const auto &c : decimaux)
        EXPECT_DOUBLE_EQ(CelluleDecimal(c.v, 19), c.attendu) << c.v.toString().toStdString();
    // Whole numbers have no fallback argument: an unreadable cell counts as 0.
    EXPECT_EQ(CelluleEntier(QStringLiteral("x")), 0);
    EXPECT_EQ(CelluleEntier(QVariant(3)), 3);
    EXPECT_FALSE(CelluleBooleen(QVariant()));
    EXPECT_FALSE(CelluleBooleen(QStringLiteral("")));
    EXPECT_TRUE(CelluleBooleen(QVariant(true)));
    EXPECT_EQ(CelluleTexte(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    // A text naming both purchases and import means both, and an empty one falls back on
    // purchases.
    const struct {
        const char *texte, *cible;
    } cibles[] = {
        {"Achats locaux", "achat"}, {"Importation", "import"}, {"Achats & Import", "tous"}, {"", "achat"}};
    for (const auto &c : cibles)
        EXPECT_EQ(CibleCharge(Arp(c.texte)), QLatin1String(c.cible)) << c.texte;
}

// ---- the wizard over the dossier

class AssistantRapportsTest : public PgDossierTest {
protected:
    // Prepares an administrator session and opens the transaction in which the whole test runs.
    // What the wizard writes through db is thereby visible to the test's queries and undone
    // afterwards.
    void SetUp() override {
        PgDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InfoUserDossier()->InfoUser().FAdministrateur = true;
        // The suite shares one dossier: each test's changes go back at its end.
        // Each test stubs the dossier's audit functions inside its own rolled-back transaction, which
        // only the dossier's owner may: the suite works on the administration connection.
        db = ConnectAdmin();
        // Sent on the connection that has just replaced the fixture's own; a BEGIN on the earlier
        // one would protect nothing.
        db->ExecuteDirect(QStringLiteral("BEGIN"));
        // Set after BEGIN has succeeded, so that TearDown does not roll back on a test that was
        // skipped or failed earlier.
        FTransaction = true;
        ASSERT_TRUE(FDossier.isValid());
    }
    // The window is destroyed first, while its connection is still there. The rollback then comes
    // before the base fixture takes its turn, and the administrator flag is put back because the
    // session outlives the test.
    void TearDown() override {
        fenetre.reset();
        if (FTransaction)
            db->ExecuteDirect(QStringLiteral("ROLLBACK"));
        InfoUserDossier()->InfoUser().FAdministrateur = false;
        PgDossierTest::TearDown();
    }

    // The window is owned by the fixture, and a new call destroys the one before. Without an
    // argument the wizard works on the open dossier.
    TFrCommercialAssistant *Ouvrir(bool ANouveau = false) {
        fenetre.reset(TFoBase::Create<TFoCommercialAssistant>(nullptr, nullptr, true));
        TFrCommercialAssistant *f = fenetre->Assistant();
        f->Initialiser(ANouveau, ANouveau ? QStringLiteral("Essai") : QString(), QString(), 0);
        return f;
    }
    // A folder holding the templates named.
    void Modeles(std::initializer_list<const char *> AFichiers) {
        // The content is "modele " followed by the file name, so a test can tell from the stored
        // bytes which file was read.
        for (const char *n : AFichiers)
            ArpEcrire(FDossier.filePath(QString::fromUtf8(n)), QByteArray("modele ") + n);
    }
    // First row whose cell text matches exactly, case included, or -1. Callers must check the
    // result before using it as a row.
    static int Ligne(TGridTableView *AView, int ACol, const QString &AValeur) {
        for (int r = 0; r < AView->DataController()->RecordCount(); ++r)
            if (AView->DataController()->Value(r, ACol).toString() == AValeur)
                return r;
        return -1;
    }
    static QVariant Valeur(TGridTableView *AView, int ARow, int ACol) {
        return AView->DataController()->Value(ARow, ACol);
    }
    // Writes behind the grid's editor, straight into its memory source, then announces the change
    // so that the controller gives the new value back. The view has to be fed by a memory source,
    // or the cast gives null.
    static void Ecrire(TGridTableView *AView, int ARow, int ACol, const QVariant &AValeur) {
        auto *s = dynamic_cast<TGridMemorySource *>(AView->DataController()->CustomDataSource());
        s->SetValue(ARow, ACol, AValeur);
        s->DataChanged();
    }
    // Counts the ticks of column 0.
    static int Coches(TGridTableView *AView) {
        int n = 0;
        for (int r = 0; r < AView->DataController()->RecordCount(); ++r)
            n += Valeur(AView, r, 0).toBool() ? 1 : 0;
        return n;
    }
    // Runs on the test's own connection and so sees rows not yet committed. A query without a row
    // gives a null string, which differs from any value the tests expect.
    QString Scalaire(const QString &ASql) {
        auto q = TKvPgSql::CreateRead(db.get(), ASql);
        q->Execute();
        return q->Eof() ? QString() : q->AsString(0);
    }
    // Goes through the profile's key, so the tests do not depend on the order of the list. An
    // unknown key changes nothing and reports nothing.
    void Profil(TFrCommercialAssistant *f, const char *ACle) {
        for (int p = 0; p < NombreProfils; ++p)
            if (CleProfil(p) == QLatin1String(ACle))
                f->cbProfilCommercial()->setCurrentIndex(p);
    }

    std::unique_ptr<TFoCommercialAssistant> fenetre;
    QTemporaryDir FDossier;
    bool FTransaction = false;
};

// The folder exists but is empty. Whichever button is used, a report whose file is missing must
// not get ticked.
TEST_F(AssistantRapportsTest, AnEmptyFolderShowsEveryReportAbsentAndTicksNone) {
    TFrCommercialAssistant *f = Ouvrir();
    f->edDossierRapports()->setText(FDossier.path());
    TGridTableView *v = f->ViewRapports();
    ASSERT_EQ(v->DataController()->RecordCount(), 63);
    // Fills the ticks from the profile, which would tick the default reports if their files were
    // there.
    f->RapProfilClick();
    for (int r = 0; r < 63; ++r) {
        EXPECT_EQ(Valeur(v, r, ColRap::Disponibilite).toString(), TexteAbsent());
        // The index column keeps the place of the report in the library, from 0 to 62.
        // Installation finds the report through it, whatever title the row shows.
        EXPECT_EQ(Valeur(v, r, ColRap::Index).toInt(), r);
    }
    EXPECT_EQ(Coches(v), 0);
    // "Tick all" means all those available, hence still none.
    f->RapTousClick();
    EXPECT_EQ(Coches(v), 0);
    // A report tied to no document category shows a dash, and a tied one shows the category's
    // name.
    EXPECT_EQ(Valeur(v, 7, ColRap::Document).toString(), Arp("—"));
    EXPECT_EQ(Valeur(v, 57, ColRap::Document).toString(), Arp("FACTURE DE VENTE"));
}

// Follows the ticks and the marks of the grid through a change of profile, the two buttons, a
// folder that vanishes and one chosen again.
TEST_F(AssistantRapportsTest, ProfileChoiceAvailabilityAndInstalledMarks) {
    // One row matches the library by file in another case under a foreign title, the other by
    // title under a foreign file. Either match is enough for the mark.
    db->ExecuteDirect(QString::fromUtf8(
        "INSERT INTO rapport (titre, fichier) VALUES ('ancien titre', 'vl.mf-fv-avec tva.fr4'), "
        "('Annuaire / Liste des clients', 'autre.fr4')"));
    // Four of the 63 templates are made. They bound every count of ticks below.
    Modeles(
        {"VL.MF-FV-AVEC TVA.fr4", "VL.MF-FP-SANS TVA.fr4", "VL.LISTE DES CLIENTS.fr4", "VL-ETAT-104.fr4"});
    TFrCommercialAssistant *f = Ouvrir();
    // Changing the text is enough to have the folder read again; no button has to be pressed.
    f->edDossierRapports()->setText(FDossier.path());
    Profil(f, "detail");
    TGridTableView *v = f->ViewRapports();
    const int fv = Ligne(v, ColRap::Fichier, Arp("VL.MF-FV-AVEC TVA.fr4"));
    const int fp = Ligne(v, ColRap::Fichier, Arp("VL.MF-FP-SANS TVA.fr4"));
    const int cl = Ligne(v, ColRap::Fichier, Arp("VL.LISTE DES CLIENTS.fr4"));
    const int e104 = Ligne(v, ColRap::Fichier, Arp("VL-ETAT-104.fr4"));
    // A report whose template was not made, to compare with the four that were.
    const int absent = Ligne(v, ColRap::Fichier, Arp("VL.MF-FAV-AVEC TVA.fr4"));
    ASSERT_TRUE(fv >= 0 && fp >= 0 && cl >= 0 && e104 >= 0 && absent >= 0);
    EXPECT_TRUE(Valeur(v, fv, ColRap::Installer).toBool());
    EXPECT_FALSE(Valeur(v, fp, ColRap::Installer).toBool());
    EXPECT_FALSE(Valeur(v, absent, ColRap::Installer).toBool());
    // The sale invoice, the client list and VL-ETAT-104 are ticked. The fourth file is available
    // and listed for the profile but is no default, so 3 and not 4.
    EXPECT_EQ(Coches(v), 3);
    // Installed by its file (any case) or by its title; still ticked as its profile says.
    EXPECT_EQ(Valeur(v, fv, ColRap::EtatBase).toString(), TexteDejaInstalle());
    EXPECT_EQ(Valeur(v, cl, ColRap::EtatBase).toString(), TexteDejaInstalle());
    EXPECT_EQ(Valeur(v, e104, ColRap::EtatBase).toString(), TexteAInstaller());
    EXPECT_TRUE(Valeur(v, cl, ColRap::Installer).toBool());
    // "sur_mesure" ticks what lists it whatever its default.
    Profil(f, "sur_mesure");
    EXPECT_TRUE(Valeur(v, fp, ColRap::Installer).toBool());
    // With the profile that ignores defaults, the four available files are all ticked.
    EXPECT_EQ(Coches(v), 4);
    // A vanished folder unticks and marks every row; "Tout décocher" and "Tout cocher".
    f->RapAucunClick();
    EXPECT_EQ(Coches(v), 0);
    f->RapTousClick();
    // Again 4 and not 63, since absent rows are passed over.
    EXPECT_EQ(Coches(v), 4);
    f->edDossierRapports()->setText(FDossier.filePath(QStringLiteral("absent")));
    EXPECT_EQ(Coches(v), 0);
    EXPECT_EQ(Valeur(v, fv, ColRap::Disponibilite).toString(), TexteAbsent());
    // The folder chooser of the session, opened on an existing folder only.
    TArpInterfaceSession choix;
    // The chooser lives on the stack of this test, so the previous one is kept and put back before
    // it goes away.
    IInterfaceSession *avant = InstallerInterfaceSession(&choix);
    choix.Reponse = FDossier.path();
    f->DossierRapportsButtonClick();
    InstallerInterfaceSession(avant);
    // The field still named the folder that does not exist, so nothing was proposed to the dialog.
    EXPECT_TRUE(choix.Propose.isEmpty());
    EXPECT_EQ(f->edDossierRapports()->text(), FDossier.path());
    EXPECT_EQ(Valeur(v, fv, ColRap::Disponibilite).toString(), TexteDisponible());
    // Finding the files again brings the availability back but not the ticks lost with the
    // vanished folder.
    EXPECT_EQ(Coches(v), 0);
}

// Goes from the ticked rows to the tables of the dossier, first creating, then updating, then with
// the server function replaced to see how its answer is counted.
TEST_F(AssistantRapportsTest, InstallationSendsTheGridTitleResolvesDefaultsAndCountsWhatHappened) {
    Modeles({"VL.MF-FV-AVEC TVA.fr4", "VL.ETAT-STOCKMAG-TYPE-ART.fr4", "VL.LISTE DES CLIENTS.fr4"});
    // Written in lower case while the library has it in capitals: the link from the report to its
    // category must not depend on case.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO catfacture (categorie, typex) VALUES ('facture de vente', 1)"));
    TFrCommercialAssistant *f = Ouvrir();
    f->edDossierRapports()->setText(FDossier.path());
    TGridTableView *v = f->ViewRapports();
    f->RapTousClick();
    const int fv = Ligne(v, ColRap::Fichier, Arp("VL.MF-FV-AVEC TVA.fr4"));
    ASSERT_GE(Ligne(v, ColRap::Fichier, Arp("VL.ETAT-STOCKMAG-TYPE-ART.fr4")), 0);
    const int cl = Ligne(v, ColRap::Fichier, Arp("VL.LISTE DES CLIENTS.fr4"));
    // The title typed in the grid must win over the one of the library when the report is sent.
    Ecrire(v, fv, ColRap::Titre, Arp("Facture maison"));
    // A ticked report whose file vanished is counted; an index outside the library is skipped.
    Ecrire(v, cl, ColRap::Installer, true);
    // Removed from the disk behind the wizard's back. The grid is not refreshed, so the row stays
    // ticked and the absence shows up on reading.
    QFile::remove(FDossier.filePath(QStringLiteral("VL.LISTE DES CLIENTS.fr4")));
    Ecrire(v, 0, ColRap::Installer, true);
    // The library has indexes 0 to 62, so 99 points to nothing. The row is ticked and yet appears
    // in none of the three counts.
    Ecrire(v, 0, ColRap::Index, 99);
    // One id is given and one is empty, to tell a default that gets resolved from one that cannot
    // be.
    const TJsonValue ids = {{"catstock_id", "01a052fd-0000-7000-8000-0000000000aa"}, {"mag_id", ""}};
    // Of four ticked rows, two are created, one has lost its file and one has an impossible index.
    EXPECT_EQ(f->InstallerRapports(*db, &ids),
              Arp("Bibliothèque de rapports : 2 créé(s), 0 mis à jour (1 fichier(s) .fr4 introuvable(s))"));
    // The stored content is the bytes of the template file, found under the title typed in the
    // grid.
    EXPECT_EQ(Scalaire(QStringLiteral(
                  "SELECT convert_from(contenu, 'UTF8') FROM rapport WHERE titre = 'Facture maison'")),
              QStringLiteral("modele VL.MF-FV-AVEC TVA.fr4"));
    // The print model follows its document category, in the class of document prints.
    EXPECT_EQ(
        Scalaire(QStringLiteral("SELECT c.categorie || '|' || k.categorie FROM rapport r JOIN catfacture c "
                                "ON c.id = r.codemodel_id JOIN catclasse k ON k.id = r.codeclass_id "
                                "WHERE r.fichier = 'VL.MF-FV-AVEC TVA.fr4'")),
        Arp("facture de vente|Impression des documents"));
    // CATSTOCK received the id that was passed and MAG stayed empty like its own. Plain values
    // such as 0 and 2 go through untouched.
    EXPECT_EQ(Scalaire(QStringLiteral(
                  "SELECT string_agg(p.param || '=' || coalesce(p.valeur, ''), ',' ORDER BY p.datecreation) "
                  "FROM listparamrap p JOIN rapport r ON r.id = p.coderap_id "
                  "WHERE r.fichier = 'VL.ETAT-STOCKMAG-TYPE-ART.fr4'")),
              QStringLiteral(
                  "CATSTOCK=01a052fd-0000-7000-8000-0000000000aa,MAG=,DATEDEB=,DATEFIN=,FILTRE=0,TYPEART=2"));
    // Again: found by file, updated; "Sélection profil" brings the library's title back.
    f->RapProfilClick();
    // Applying the profile's selection rewrites the titles too, so a title typed by hand is lost.
    EXPECT_EQ(Valeur(v, fv, ColRap::Titre).toString(), Arp("Facture de vente (avec TVA)"));
    f->RapAucunClick();
    Ecrire(v, fv, ColRap::Installer, true);
    // The report was stored as "Facture maison" and is now sent under its library title. That it
    // counts as an update shows that the file, not the title, identifies it.
    EXPECT_EQ(f->InstallerRapports(*db, nullptr), Arp("Bibliothèque de rapports : 0 créé(s), 1 mis à jour"));
    // Counted by file, since a second row would have another title and escape a search by title.
    EXPECT_EQ(
        Scalaire(QStringLiteral("SELECT count(*) FROM rapport WHERE fichier = 'VL.MF-FV-AVEC TVA.fr4'")),
        QStringLiteral("1"));
    // Any answer other than "cree" counts as an update.
    db->ExecuteDirect(QStringLiteral(
        "CREATE OR REPLACE FUNCTION public.commercial_assistant_installer_rapport(meta jsonb, contenu bytea) "
        "RETURNS jsonb LANGUAGE sql AS $$ SELECT '{\"action\":\"CREE\"}'::jsonb $$"));
    // The replaced function answers "CREE" in capitals, which still counts as created. The
    // replacement is undone by the rollback at the end.
    EXPECT_EQ(f->InstallerRapports(*db, nullptr), Arp("Bibliothèque de rapports : 1 créé(s), 0 mis à jour"));
    db->ExecuteDirect(QStringLiteral(
        "CREATE OR REPLACE FUNCTION public.commercial_assistant_installer_rapport(meta jsonb, contenu bytea) "
        "RETURNS jsonb LANGUAGE sql AS $$ SELECT '{\"action\":\"ignore\"}'::jsonb $$"));
    EXPECT_EQ(f->InstallerRapports(*db, nullptr), Arp("Bibliothèque de rapports : 0 créé(s), 1 mis à jour"));
}

// Changes chosen cells in the grids, then reads the JSON the wizard builds from them: the order of
// its keys, the rows left out and the values put in place of bad cells.
TEST_F(AssistantRapportsTest, PayloadKeysOrderAndCellRules) {
    TFrCommercialAssistant *f = Ouvrir();
    Profil(f, "fabrication");
    f->cbTypeProd()->setCurrentIndex(1);
    TGridTableView *docs = f->ViewDocs();
    const int fv = Ligne(docs, ColDoc::Categorie, Arp("FACTURE DE VENTE"));
    const int bl = Ligne(docs, ColDoc::Categorie, Arp("BON DE LIVRAISON"));
    const int comp = Ligne(docs, ColDoc::Categorie, Arp("COMPOSITION"));
    ASSERT_TRUE(fv >= 0 && bl >= 0 && comp >= 0);
    // A production type of 0 removes the "typeprod" key from the sale invoice. COMPOSITION has the
    // same 0 and is sent with 2, with the production combo standing at index 1.
    Ecrire(docs, fv, ColDoc::TypeProd, 0);
    Ecrire(docs, comp, ColDoc::TypeProd, 0);
    // Spaces alone count as no category, and the row is then left out of the payload although it
    // was retained.
    Ecrire(docs, bl, ColDoc::Categorie, QStringLiteral("   "));
    f->AjouterDocClick();
    // A new row is added at the end of the grid, so it is found by the count taken after the
    // click.
    const int res = docs->DataController()->RecordCount() - 1;
    Ecrire(docs, res, ColDoc::Retenir, true);
    Ecrire(docs, res, ColDoc::Type, Arp("Réservation"));
    Ecrire(docs, res, ColDoc::Categorie, QStringLiteral("RESERVATIONS"));
    for (int i = 0; i < 3; ++i)
        f->chkTva(i)->setChecked(false);
    // An empty sale rate must fall back on 19, whereas the "9" written next to it must be kept as
    // a number.
    Ecrire(f->ViewCatArt(), 0, ColFam::TvaVente, QStringLiteral(""));
    Ecrire(f->ViewCatArt(), 0, ColFam::TvaAchat, QStringLiteral("9"));
    Ecrire(f->ViewTarifs(), 0, ColTarif::Marge, QStringLiteral("12,5"));
    const std::unique_ptr<TJsonValue> p = f->ConstruirePayload();
    EXPECT_EQ(ArpCles(*p),
              (std::vector<std::string>{
                  "cattva", "catdocs", "catarticles", "catclients", "catprix", "tresoreries", "reglements",
                  "charges_achat", "lier_charges_achats", "charges_indirectes", "catclients_charges",
                  "cout_revient", "catstock", "catcomptecli", "creer_liaisons", "catbail", "catproduction"}));
    // With no rate ticked the key stays, as an empty list.
    EXPECT_TRUE((*p)["cattva"].is_array() && (*p)["cattva"].empty());
    // Returns a copy of the entry, or null when the category was not sent, which serves below to
    // prove an absence.
    auto doc = [&p](const char *ANom) {
        for (const TJsonValue &e : (*p)["catdocs"])
            if (e["categorie"] == ANom)
                return e;
        return TJsonValue();
    };
    const TJsonValue vente = doc("FACTURE DE VENTE");
    EXPECT_EQ(ArpCles(vente),
              (std::vector<std::string>{"retenir", "typex", "categorie", "fmtcode", "flgtva", "flgca",
                                        "flgtimbre", "flgclidivers", "flgstknegatif", "flgcompos",
                                        "flgprodauto", "flgenprod", "flgmarque", "flgvehicule", "lier_stock",
                                        "lier_comptecli", "mvt_fact", "mvt_paye"}));
    EXPECT_EQ(doc("COMPOSITION")["typeprod"], 2);
    // The grid shows a caption and the payload carries a number: "Réservation" is sent as type 26.
    EXPECT_EQ(doc("RESERVATIONS")["typex"], 26);
    EXPECT_TRUE(doc("BON DE LIVRAISON").is_null());
    // Rows that are not retained are not sent with false; they are missing altogether.
    for (const TJsonValue &e : (*p)["catdocs"])
        EXPECT_EQ(e["retenir"], true);
    const TJsonValue &fam = (*p)["catarticles"][0];
    EXPECT_EQ(ArpCles(fam), (std::vector<std::string>{"retenir", "typex", "catart", "categorie", "fmtcode",
                                                      "tvavente", "tvaachat"}));
    EXPECT_EQ(fam["tvavente"], 19.0);
    EXPECT_EQ(fam["tvaachat"], 9.0);
    EXPECT_EQ((*p)["catprix"][0]["margebenef"], 12.5);
    EXPECT_EQ(ArpCles((*p)["cout_revient"]),
              (std::vector<std::string>{"mode_imputation", "base_imputation", "taux_forfaitaire",
                                        "inclure_employes", "inclure_paie"}));
    EXPECT_EQ(ArpCles((*p)["catstock"]),
              (std::vector<std::string>{"retenir", "categorie", "cumpmode", "flgstknegatif", "flgmarque",
                                        "flgmajpuvente", "flgproduction"}));
    // A new dossier sends its exercise first; a company name brings the company.
    f->cbModeCible()->setCurrentIndex(1);
    f->edExercice()->setText(QStringLiteral("2027"));
    // Without a company name the payload has no "entreprise" key, as the first list of keys above
    // shows.
    f->edEntNom()->setText(QStringLiteral("SARL Essai"));
    const std::unique_ptr<TJsonValue> n = f->ConstruirePayload();
    const std::vector<std::string> cles = ArpCles(*n);
    // Guards the next check, which takes four elements from the start of the list.
    ASSERT_GE(cles.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(cles.begin(), cles.begin() + 4),
              (std::vector<std::string>{"exercice", "datedeb", "entreprise", "cattva"}));
    // The start date is 1 January of the current year, even though the exercise typed is 2027.
    EXPECT_EQ((*n)["datedeb"], QDate(QDate::currentDate().year(), 1, 1).toString(Qt::ISODate).toStdString());
    // Three rates are sent, although their boxes had been unticked before the switch to a new
    // dossier.
    EXPECT_EQ((*n)["cattva"].size(), 3u);
    // The rate is written as 9 and not 9.0, which a comparison of numbers would not tell apart.
    EXPECT_EQ((*n)["cattva"][1].dump(), R"({"retenir":true,"categorie":"TVA 9 %","tva":9})");
}

// Each kind of charge brings its own third-party category, and the category must vanish when no
// charge of that kind is retained.
TEST_F(AssistantRapportsTest, ChargeThirdPartyCategoriesFollowTheChargesSent) {
    TFrCommercialAssistant *f = Ouvrir();
    Profil(f, "importation");
    // Sets the tick of every row, so each step starts from a known state whatever the profile had
    // ticked.
    auto retenir = [this](TGridTableView *AView, bool ACoche) {
        for (int r = 0; r < AView->DataController()->RecordCount(); ++r)
            Ecrire(AView, r, 0, ACoche);
    };
    // Builds a new payload at each call, so the answer follows the grids as they are at that
    // moment.
    auto categories = [f] {
        std::vector<std::string> r;
        const std::unique_ptr<TJsonValue> p = f->ConstruirePayload();
        for (const TJsonValue &e : (*p)["catclients_charges"])
            r.push_back(e["categorie"].get<std::string>());
        return r;
    };
    retenir(f->ViewChargesInd(), false);
    retenir(f->ViewChargesAchat(), false);
    Ecrire(f->ViewChargesAchat(), 0, 0, true);
    EXPECT_EQ(categories(), (std::vector<std::string>{"PRESTATAIRES CHARGES ACHAT"}));
    Ecrire(f->ViewChargesInd(), 0, 0, true);
    // The indirect charges come first although they were ticked second: the order belongs to the
    // payload, not to the clicks.
    EXPECT_EQ(categories(), (std::vector<std::string>{"CHARGES INDIRECTES", "PRESTATAIRES CHARGES ACHAT"}));
    // Taken by value, because the payload it comes from is destroyed at the end of this statement.
    const TJsonValue ind = (*f->ConstruirePayload())["catclients_charges"][0];
    EXPECT_EQ(ind.dump(), R"({"retenir":true,"categorie":"CHARGES INDIRECTES","fmtcode":"CHG-IND.#####",)"
                          R"("creer_tiers_defaut":true,"codeclient":"CHRG-IND",)"
                          R"("raisonsociale":"CHARGES INDIRECTES DIVERSES"})");
    retenir(f->ViewChargesAchat(), false);
    retenir(f->ViewChargesInd(), false);
    EXPECT_TRUE(categories().empty());
}

// The second run is the point here: every element must be recognised as already present, whatever
// its case, and left as it is.
TEST_F(AssistantRapportsTest, ApplyingTwiceOnTheOpenDossierCreatesNothingTwice) {
    Modeles({"VL.MF-FV-AVEC TVA.fr4", "VL.ETAT-GEN-STOCK-QTF.fr4"});
    // A price list the profile proposes, already in the dossier under another case and margin.
    db->ExecuteDirect(
        QString::fromUtf8("INSERT INTO catprix (categorie, margebenef) VALUES ('tarif gros', 5)"));
    TFrCommercialAssistant *f = Ouvrir();
    Profil(f, "importation");
    f->edDossierRapports()->setText(FDossier.path());
    f->RapTousClick();
    // Puts the row counts of sixteen tables into one text. A single row added to any of them by
    // the second run changes the text, and the difference shows in which place.
    const QString compte = QStringLiteral(
        "SELECT (SELECT count(*) FROM catfacture) || '/' || (SELECT count(*) FROM cattva) || '/' || "
        "(SELECT count(*) FROM catarticle) || '/' || (SELECT count(*) FROM catclient) || '/' || "
        "(SELECT count(*) FROM catprix) || '/' || (SELECT count(*) FROM tresorerie) || '/' || "
        "(SELECT count(*) FROM reglement) || '/' || (SELECT count(*) FROM catstock) || '/' || "
        "(SELECT count(*) FROM docstock) || '/' || (SELECT count(*) FROM catcomptecli) || '/' || "
        "(SELECT count(*) FROM doccomptecli) || '/' || (SELECT count(*) FROM catlienfacture) || '/' || "
        "(SELECT count(*) FROM doclienfacture) || '/' || (SELECT count(*) FROM client) || '/' || "
        "(SELECT count(*) FROM rapport) || '/' || (SELECT count(*) FROM listparamrap)");
    const QString avant = Scalaire(compte);
    f->AppliquerDossierOuvert();
    const QString apres = Scalaire(compte);
    // Without this check, a wizard that did nothing at all would pass the comparison after the
    // second run.
    EXPECT_NE(apres, avant);
    // One row and a margin of 5: the profile's price list found 'tarif gros' despite the case, and
    // did not overwrite its margin.
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT count(*) || '/' || max(margebenef) FROM catprix "
                                      "WHERE lower(categorie) = 'tarif gros'")),
              QStringLiteral("1/5"));
    // A third party made by default for the purchase charges, the kind of row a second run could
    // easily double.
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT count(*) FROM client WHERE codeclient = 'CHRG-ACHAT'")),
              QStringLiteral("1"));
    const QStringList journal = f->memoRecap()->toPlainText().split(QLatin1Char('\n'));
    EXPECT_TRUE(journal.contains(Arp("Bibliothèque de rapports : 2 créé(s), 0 mis à jour")));
    EXPECT_TRUE(journal.last().startsWith(Arp("Nouveau score de préparation commerciale : ")))
        << journal.last().toStdString();
    // Emptied so that the lines read below belong to the second run.
    f->memoRecap()->clear();
    f->AppliquerDossierOuvert();
    EXPECT_EQ(Scalaire(compte), apres);
    const QStringList second = f->memoRecap()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_GE(second.size(), 2);
    EXPECT_TRUE(second[1].startsWith(Arp("Paramétrage commercial appliqué : 0 élément(s) créé(s)")))
        << second[1].toStdString();
    // Reports behave differently from the rest: they are not passed over the second time but
    // updated, and still counted.
    EXPECT_TRUE(second.contains(Arp("Bibliothèque de rapports : 0 créé(s), 2 mis à jour")));
}

// The reports need the ids found in the answer of the set-up. When the answer is a JSON string
// instead of an object, that step is left out without an error.
TEST_F(AssistantRapportsTest, AnAnswerThatIsNoObjectInstallsNoReport) {
    Modeles({"VL.MF-FV-AVEC TVA.fr4"});
    // Replaces the set-up function inside the test's transaction, which the rollback undoes.
    db->ExecuteDirect(
        QStringLiteral("CREATE OR REPLACE FUNCTION public.commercial_assistant_appliquer(p jsonb) "
                       "RETURNS jsonb LANGUAGE sql AS $$ SELECT '\"fait\"'::jsonb $$"));
    TFrCommercialAssistant *f = Ouvrir();
    f->edDossierRapports()->setText(FDossier.path());
    // A report is ticked and its file is there, so the choice made in the grid cannot explain that
    // nothing gets installed.
    f->RapTousClick();
    f->memoRecap()->clear();
    f->AppliquerDossierOuvert();
    const QStringList journal = f->memoRecap()->toPlainText().split(QLatin1Char('\n'));
    // The opening line and the score remain; the two result lines, for the set-up and for the
    // reports, are both missing.
    ASSERT_EQ(journal.size(), 2);
    EXPECT_EQ(journal[0], Arp("Application du paramétrage commercial sur le dossier ouvert..."));
    EXPECT_TRUE(journal[1].startsWith(Arp("Nouveau score de préparation commerciale : ")));
    EXPECT_EQ(
        Scalaire(QStringLiteral("SELECT count(*) FROM rapport WHERE fichier = 'VL.MF-FV-AVEC TVA.fr4'")),
        QStringLiteral("0"));
}

// Goes through the finish button, where the error is caught and shown, unlike the tests that call
// AppliquerDossierOuvert directly.
TEST_F(AssistantRapportsTest, TheServerRefusalReachesTheLogAndAppliesNothing) {
    // Yes for the confirmation, then OK for the error message.
    TScriptedPrompts prompts({TPromptResult::Yes, TPromptResult::OK});
    TFrCommercialAssistant *f = Ouvrir();
    // A telephone longer than the company record keeps.
    db->ExecuteDirect(QStringLiteral("DELETE FROM entreprise"));
    f->edEntNom()->setText(QStringLiteral("SARL Essai"));
    f->findChild<QLineEdit *>(QStringLiteral("edEntTel"))->setText(QString(60, QLatin1Char('0')));
    const QString avant = Scalaire(QStringLiteral("SELECT count(*) FROM catfacture"));
    f->TerminerClick();
    // The refused statement ended the fixture's transaction with it; the next ones run in a new one.
    db->ExecuteDirect(QStringLiteral("ROLLBACK"));
    // Opened again for the queries below and for the ROLLBACK that TearDown will send. Until the
    // first ROLLBACK, PostgreSQL would refuse any further statement.
    db->ExecuteDirect(QStringLiteral("BEGIN"));
    ASSERT_EQ(prompts.Asked().size(), 2);
    EXPECT_EQ(prompts.Asked()[1].Kind, TPromptKind::Error);
    EXPECT_TRUE(prompts.Asked()[1].Text.startsWith(Arp("La préparation commerciale a échoué :\n")));
    // Everything after the wizard's own sentence, which is the part the log repeats after "ERREUR
    // : ".
    const QString message = prompts.Asked()[1].Text.section(QLatin1Char('\n'), 1);
    EXPECT_TRUE(f->memoRecap()->toPlainText().endsWith(Arp("ERREUR : ") + message));
    EXPECT_FALSE(f->Applique());
    // The button must be usable again, so that the user can correct the field and try once more.
    EXPECT_TRUE(f->btTerminer()->isEnabled());
    EXPECT_EQ(Scalaire(QStringLiteral("SELECT count(*) FROM catfacture")), avant);
}

// A plain test without the fixture, so no dossier is connected when the wizard is opened.
TEST(AssistantSansDossier, ApplyingWithoutAnOpenDossierIsRefused) {
    InfoUserDossier()->InfoUser().FAdministrateur = true;
    std::unique_ptr<TFoCommercialAssistant> w(
        TFoBase::Create<TFoCommercialAssistant>(nullptr, nullptr, true));
    TFrCommercialAssistant *f = w->Assistant();
    f->Initialiser(false, QString(), QString(), 0);
    // The flag belongs to the shared session. It is taken back as soon as the wizard is ready,
    // before anything can throw, so that later tests do not inherit it.
    InfoUserDossier()->InfoUser().FAdministrateur = false;
    try {
        f->AppliquerDossierOuvert();
        // Reached when nothing was thrown; without it such a run would pass unnoticed.
        ADD_FAILURE() << "no refusal";
    } catch (const Exception &e) {
        // The refusal reaches the caller as an exception with its exact text. An exception of
        // another type is not caught here, and the test framework reports it as a failure.
        EXPECT_EQ(e.Message(), Arp("Aucun dossier n'est ouvert."));
    }
}
