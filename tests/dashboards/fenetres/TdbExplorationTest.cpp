// Drill-down from a dashboard element: the targets its menu offers for a row, the default one,
// the document list opened narrowed to the row over the element's period (the dossier resolves
// the period), the records of third parties and articles, the rights checked before anything
// opens; and the JSON path readers.

#include "dashboards/windows/TdbExploration.h"

#include "dashboards/render/TdbRendu.h"
#include "data/KvPgDataBase.h"
#include "framework/Formes.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "framework/documents/ServicesDocuments.h"
#include "platform/DateTime.h"
#include "platform/JsonFull.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"
#include "shell/actions/ServicesCommandes.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

#include <QtCore/QDate>
#include <QtCore/QPointer>
#include <QtCore/QSet>

// The document list of the program, as the drill-down finds it by the name of its class: it
// keeps what the drill-down wrote in its parameters.
class TListeFacturesEssaiExpl : public TBasekvSqlGridInfoParams {
public:
    using TBasekvSqlGridInfoParams::TBasekvSqlGridInfoParams;
    // Copies Champs only when the source is of this same class: the cast gives null for any other
    // parameter type, and Champs then keeps what it had. Without this override a copy made through
    // assign would lose the recorded filters, since the base class knows nothing of the field.
    void assign(const TCustomInfoParams &info) override {
        TBasekvSqlGridInfoParams::assign(info);
        if (const auto *o = dynamic_cast<const TListeFacturesEssaiExpl *>(&info))
            Champs = o->Champs;
    }
    // Keeps the write instead of passing it to the base class. The name is lowered, so the tests
    // can look a filter up in lower case whatever case the caller used, and a second write to the
    // same name replaces the first.
    void SetChamp(const QString &ANom, const QVariant &AValeur) override {
        Champs.insert(ANom.toLower(), VarVersGuid(AValeur));
    }
    // Filter values by lower-case field name. A name that was never written reads back as a
    // default TGUID, which is how the tests check that a filter was left unset.
    QHash<QString, TGUID> Champs;
};

// Each form adds itself to a static list as it is created, so a test can count the lists opened
// and read their parameters without holding the forms itself.
class TFoKvListeFactures : public TFoBase {
public:
    using TFoBase::TFoBase;
    // One list for the whole process, shared by the tests, so it has to be emptied between them.
    // The QPointer entries turn null when a form is destroyed elsewhere, which lets the cleanup
    // delete each entry without tracking who closed it.
    static QList<QPointer<TFoKvListeFactures>> &Ouvertes() {
        static QList<QPointer<TFoKvListeFactures>> ouvertes;
        return ouvertes;
    }
    // The cast is unchecked: it relies on the form being registered together with
    // TListeFacturesEssaiExpl, as SetUp does.
    const TListeFacturesEssaiExpl &Parametres() { return *static_cast<TListeFacturesEssaiExpl *>(Xinfo()); }

protected:
    // The form is recorded before the base creation runs, so it is already counted whatever that
    // step does.
    void FormCreate() override {
        Ouvertes().append(this);
        TFoBase::FormCreate();
    }
};

namespace {

// The result of the parse is ignored, so pass well-formed text only. The callers here use both the
// bare form and the form in braces.
TGUID GuidExpl(const char *ATexte) {
    TGUID g;
    TryTextToGuid(QLatin1String(ATexte), g);
    return g;
}

// Also serves as the row key for the sales, representative, category and supplier axes. Those
// cases are told apart by the field that receives the value, not by the value.
const char *const ClientExpl = "0190aaaa-0000-7000-8000-000000000001";
const char *const ArticleExpl = "0190aaaa-0000-7000-8000-000000000002";
const char *const MagasinExpl = "0190aaaa-0000-7000-8000-000000000003";

// An element of a source that offers both targets, by its axis, with two result rows.
std::unique_ptr<TTdbElementAffiche> ElementExpl(const QString &AAxe, const QStringList &ACles,
                                                const QStringList &AExplorations = {
                                                    QStringLiteral("documents"), QStringLiteral("fiche")}) {
    auto e = std::make_unique<TTdbElementAffiche>();
    e->Source.Code = QStringLiteral("ventes");
    e->Source.Explorations = AExplorations;
    e->Parametres.Axe = AAxe;
    // With the reference date below, the period runs from 1 January to 15 November 2026: it stops
    // at the reference day, not at 31 December. The date expectations further down depend on this
    // pair.
    e->Parametres.Periode = tpAnnee;
    e->Parametres.Reference = DateTime::FromQDate(QDate(2026, 11, 15));
    // the rows' keys and labels as a shown result holds them
    std::vector<QVariant> cellules;
    // One result row per key, so the length of ACles decides the number of rows. An empty list
    // gives a result with columns but no rows, which is what the card cases use.
    for (const QString &c : ACles) {
        // Cells are laid out row after row, key then label, in the order of the column names
        // below. For a key K they are K and "Libellé K"; changing one order without the other
        // would swap the two columns.
        cellules.emplace_back(c);
        cellules.emplace_back(c == QLatin1String("~autres") ? QStringLiteral("Autres")
                                                            : QStringLiteral("Libellé ") + c);
    }
    const auto resultat = std::make_shared<const TTdbResultat>(
        QStringList{QStringLiteral("cle"), QStringLiteral("libelle")}, std::move(cellules));
    e->Cles = TTdbColonneTextes(resultat, 0);
    e->Libelles = TTdbColonneTextes(resultat, 1);
    return e;
}

// Replaces the rights check and the two record-opening services with recorders for the length of
// one test, then puts things back. Tests set Refuses, run the drill-down, and read Fiches, the
// recorded prompts and the opened lists.
class TdbExplorationTest : public PgDossierTest {
protected:
    void SetUp() override {
        PgDossierTest::SetUp();
        // Returning from the base SetUp does not stop this one, so a skipped or failed base has to
        // be tested for here before anything is installed.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The registration outlives a single test while SetUp runs for each of them. The
        // initialiser of a local static runs once per process, so the form is registered a single
        // time.
        static const bool inscrite = [] {
            Formes().AddAction(GuidExpl("{5C3D9E10-7A1B-4C2D-9E8F-0A1B2C3D4E5F}"),
                               FormeClasseOf<TFoKvListeFactures>(),
                               InfoParamsClassOf<TListeFacturesEssaiExpl>());
            return true;
        }();
        Q_UNUSED(inscrite);
        // The lambda reads Refuses at each call, so a test can change the refused rights between
        // two cases without installing the check again.
        RegistreActions().SetAutorisation([this](const QString &d) { return !Refuses.contains(d); });
        // The current services must be saved before the assignments below overwrite them, or
        // TearDown would have nothing to restore.
        FFicheClient = ServicesDocuments().FicheClientEdit;
        FFicheArticle = ServicesCommandes().FicheArticleEdit;
        // Notes the call as text instead of opening a window. The prefix "tiers " or "article "
        // shows which service was reached, so a GUID sent to the wrong one fails the comparison.
        ServicesDocuments().FicheClientEdit = [this](const TGUID &g) {
            Fiches << QStringLiteral("tiers ") + GuidToText(g);
            return true;
        };
        ServicesCommandes().FicheArticleEdit = [this](const TGUID &g) {
            Fiches << QStringLiteral("article ") + GuidToText(g);
        };
    }
    void TearDown() override {
        // Deleting a form does not change the list, as only FormCreate appends to it, so the loop
        // can walk it while deleting. An entry already null is harmless to delete.
        for (const QPointer<TFoKvListeFactures> &w : TFoKvListeFactures::Ouvertes())
            delete w.data();
        TFoKvListeFactures::Ouvertes().clear();
        // The installed lambdas capture this fixture, which is destroyed after each test. Left in
        // place, they would later be called on a dead object.
        RegistreActions().SetAutorisation({});
        ServicesDocuments().FicheClientEdit = FFicheClient;
        ServicesCommandes().FicheArticleEdit = FFicheArticle;
        PgDossierTest::TearDown();
    }
    // The parameters of the only list opened since the start.
    const TListeFacturesEssaiExpl *SeuleListe() {
        // Null when no list, several lists or an already destroyed one is found, so callers assert
        // on the result first. The pointer leads into the form's own parameters and is valid only
        // while that form lives.
        if (TFoKvListeFactures::Ouvertes().size() != 1 || !TFoKvListeFactures::Ouvertes().first())
            return nullptr;
        return &TFoKvListeFactures::Ouvertes().first()->Parametres();
    }

    // Names of the rights to refuse; a right that is not in the set is granted.
    QSet<QString> Refuses;
    // Records opened, in order of the calls.
    QStringList Fiches;

private:
    std::function<bool(const TGUID &)> FFicheClient;
    std::function<void(const TGUID &)> FFicheArticle;
};

// Flattens each entry to "target|text", so one comparison checks the targets, their wording and
// their order, and a failure prints readable strings.
QStringList TextesExpl(const QList<TTdbExploration> &AListe) {
    QStringList r;
    for (const TTdbExploration &x : AListe)
        r << x.Cible + QLatin1Char('|') + x.Texte;
    return r;
}

} // namespace

TEST_F(TdbExplorationTest, TheMenuOffersTheTargetsOfTheSourceForTheRow) {
    const QString client = QLatin1String(ClientExpl).mid(0);
    struct {
        QString Axe;
        QString Explorer;
        QStringList Explorations;
        QString Cle;
        int Ligne;
        QStringList Attendu;
        QString ParDefaut;
    } cas[] = {
        // a card: the period's documents only
        {QString(),
         QString(),
         {"documents", "fiche"},
         QString(),
         -1,
         {"documents|Voir les documents de vente de la période"},
         "documents"},
        // a table by client: documents, then the record, both named after the row
        {"client",
         QString(),
         {"documents", "fiche"},
         client,
         0,
         {"documents|Voir les documents de vente de « Libellé " + client + " »",
          "fiche|Ouvrir la fiche de « Libellé " + client + " »"},
         "documents"},
        {"Client",
         "FICHE",
         {"Documents", "Fiche"},
         client,
         0,
         {"fiche|Ouvrir la fiche de « Libellé " + client + " »",
          "documents|Voir les documents de vente de « Libellé " + client + " »"},
         "fiche"},
        // "aucune": the targets stay, no default
        {"client",
         "aucune",
         {"documents", "fiche"},
         client,
         0,
         {"documents|Voir les documents de vente de « Libellé " + client + " »",
          "fiche|Ouvrir la fiche de « Libellé " + client + " »"},
         QString()},
        // the gathered rest, a key that is no GUID, a month: documents of the period or the row
        {"client",
         QString(),
         {"documents", "fiche"},
         "~autres",
         0,
         {"documents|Voir les documents de vente de la période"},
         "documents"},
        {"client",
         QString(),
         {"documents", "fiche"},
         "pas-un-guid",
         0,
         {"documents|Voir les documents de vente de « Libellé pas-un-guid »"},
         "documents"},
        {"mois",
         QString(),
         {"documents", "fiche"},
         "2026-03",
         0,
         {"documents|Voir les documents de vente de « Libellé 2026-03 »"},
         "documents"},
        // outside the result
        {"client",
         QString(),
         {"documents", "fiche"},
         client,
         5,
         {"documents|Voir les documents de vente de la période"},
         "documents"},
        // a source without explorations, or with the record only
        {"client", QString(), {}, client, 0, {}, QString()},
        {"article",
         QString(),
         {"fiche"},
         QLatin1String(ArticleExpl),
         0,
         {"fiche|Ouvrir la fiche de « Libellé " + QLatin1String(ArticleExpl) + " »"},
         "fiche"},
        {"magasin", QString(), {"fiche"}, QLatin1String(MagasinExpl), 0, {}, QString()},
    };
    // Where the axis has a record and the key is a GUID, both targets appear; "pas-un-guid" loses
    // the record but keeps its label. "~autres" and row 5 of a one-row result fall back to the
    // whole period. A store has no record to open, so "magasin" with "fiche" alone gives an empty
    // menu and no default.
    for (const auto &c : cas) {
        auto e = ElementExpl(c.Axe, c.Cle.isEmpty() ? QStringList() : QStringList{c.Cle}, c.Explorations);
        // The configured choice is matched without regard to case and moves to the front: "FICHE"
        // puts "fiche" before "documents" and makes it the default. "aucune" keeps the order of
        // the source and only empties the default.
        e->Config.Explorer = c.Explorer;
        EXPECT_EQ(TextesExpl(ListeExplorations(e.get(), c.Ligne)), c.Attendu)
            << c.Axe.toStdString() << " " << c.Cle.toStdString();
        EXPECT_EQ(ExplorationParDefaut(e.get(), c.Ligne), c.ParDefaut)
            << c.Axe.toStdString() << " " << c.Cle.toStdString();
    }
    // No element at all is accepted and gives an empty menu and an empty default.
    EXPECT_TRUE(ListeExplorations(nullptr, 0).isEmpty());
    EXPECT_TRUE(ExplorationParDefaut(nullptr, 0).isEmpty());
}

TEST_F(TdbExplorationTest, TheDocumentListOpensOnTheRowCutToThePeriod) {
    const auto jour = [](int a, int m, int j) { return DateTime::FromQDate(QDate(a, m, j)); };
    // Added to a date, it gives the last millisecond of that day, the expected end of a whole past
    // month or day. Cases ending on 15 November use the bare date, because there the end of the
    // period is what cuts the range.
    const TDateTime finJour = DateTime::EncodeTime(23, 59, 59, 999);
    struct {
        QString Axe;
        QString Cle;
        QList<TGUID> Magasins;
        TDateTime Debut, Fin;
        QString Champ; // the filter the row sets
        TGUID Magasin; // the store of the list
        bool AvecCategorie = false;
    } cas[] = {
        // the year of 15 November 2026: the current month stops at the period's end, a past
        // month is whole, a day is that day
        {"mois", "2026-11", {}, jour(2026, 11, 1), jour(2026, 11, 15), QString(), {}},
        {"mois", "2026-03", {}, jour(2026, 3, 1), jour(2026, 3, 31) + finJour, QString(), {}},
        {"jour", "2026-05-04", {}, jour(2026, 5, 4), jour(2026, 5, 4) + finJour, QString(), {}},
        // a card with one store chosen: the list on that store; two stores: none
        {QString(),
         QString(),
         {GuidExpl(MagasinExpl)},
         jour(2026, 1, 1),
         jour(2026, 11, 15),
         QString(),
         GuidExpl(MagasinExpl)},
        {QString(),
         QString(),
         {GuidExpl(MagasinExpl), GuidExpl(ClientExpl)},
         jour(2026, 1, 1),
         jour(2026, 11, 15),
         QString(),
         {}},
        {"client", ClientExpl, {}, jour(2026, 1, 1), jour(2026, 11, 15), "codecli", {}},
        {"commercial", ClientExpl, {}, jour(2026, 1, 1), jour(2026, 11, 15), "commercial", {}},
        {"representant", ClientExpl, {}, jour(2026, 1, 1), jour(2026, 11, 15), "coderep", {}},
        {"article", ArticleExpl, {}, jour(2026, 1, 1), jour(2026, 11, 15), "codeart", {}},
        {"magasin", MagasinExpl, {}, jour(2026, 1, 1), jour(2026, 11, 15), QString(), GuidExpl(MagasinExpl)},
        {"categorie", ClientExpl, {}, jour(2026, 1, 1), jour(2026, 11, 15), QString(), {}, true},
        // documents of the period, not narrowed to a supplier
        {"fournisseur", ClientExpl, {}, jour(2026, 1, 1), jour(2026, 11, 15), QString(), {}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE((c.Axe + QLatin1Char(' ') + c.Cle).toStdString());
        auto e = ElementExpl(c.Axe, c.Cle.isEmpty() ? QStringList() : QStringList{c.Cle});
        // A single chosen store is carried to the list. With two, the list has no single store to
        // show, so the expected value is the default TGUID.
        e->Parametres.Magasins = c.Magasins;
        // Created afresh for each case and before the launch, so Asked() holds only the questions
        // this case raised.
        TScriptedPrompts prompts;
        // The capital in "Documents" is deliberate input: the target name must be accepted in any
        // case. Row -1 stands for a card, which has no row.
        LancerExploration(e.get(), c.Cle.isEmpty() ? -1 : 0, QStringLiteral("Documents"));
        EXPECT_TRUE(prompts.Asked().isEmpty()) << prompts.Asked().value(0).Text.toStdString();
        const TListeFacturesEssaiExpl *p = SeuleListe();
        ASSERT_TRUE(p);
        // An operation type that was never set reads as 0 here and fails the comparison instead of
        // raising an error.
        EXPECT_EQ(p->TypeOper().value_or(0), 101);
        EXPECT_TRUE(p->Exploration);
        EXPECT_DOUBLE_EQ(p->Datedeb, c.Debut);
        // The end date is a sum with a fraction of a day, so rounding is allowed for. The
        // tolerance of 1e-9 day is about 0.09 ms, still finer than the millisecond that separates
        // 23:59:59.999 from midnight.
        EXPECT_NEAR(p->DateFin, c.Fin, 1e-9);
        EXPECT_EQ(p->mag(), c.Magasin);
        // A category travels in its own parameter, not through SetChamp, so none of the four
        // filters below may be set for it.
        EXPECT_EQ(p->CodeCat(), c.AvecCategorie ? GuidExpl(ClientExpl) : TGUID{});
        // Checks the four filters in every case, not just the expected one, so a key written to a
        // wrong or extra field is caught. For "commercial", that field must hold the key while
        // "codecli", "coderep" and "codeart" stay at the default.
        for (const char *champ : {"codecli", "commercial", "coderep", "codeart"})
            EXPECT_EQ(p->Champs.value(QLatin1String(champ)),
                      c.Champ == QLatin1String(champ) ? GuidExpl(c.Cle.toLatin1().constData()) : TGUID{})
                << champ;
        // SeuleListe accepts exactly one opened form, so each case must remove its own before the
        // next. The pointer p is dead from here on.
        delete TFoKvListeFactures::Ouvertes().first().data();
        TFoKvListeFactures::Ouvertes().clear();
    }
    // a new list each time, even for the same row
    auto e = ElementExpl(QStringLiteral("client"), {QLatin1String(ClientExpl)});
    // Calls the document target directly, without going through LancerExploration. The two forms
    // left open are removed by TearDown.
    ExplorerDocuments(e.get(), 0);
    ExplorerDocuments(e.get(), 0);
    EXPECT_EQ(TFoKvListeFactures::Ouvertes().size(), 2);
}

TEST_F(TdbExplorationTest, EachTargetChecksItsRightBeforeOpening) {
    const QString client = QLatin1String(ClientExpl), article = QLatin1String(ArticleExpl);
    struct {
        QString Axe;
        QString Cle;
        QString Cible;
        QString Refus;
        QString Avertissement; // empty: it opens
        QString Fiche;
    } cas[] = {
        {"client", client, "documents", "vente.documents",
         "Votre groupe d'utilisateurs n'a pas accès aux documents de vente.", QString()},
        {"client", client, "fiche", "vente.clients",
         "Votre groupe d'utilisateurs n'a pas accès aux fiches des tiers.", QString()},
        {"client", client, "fiche", "achat.fournisseurs", QString(), "tiers " + client},
        {"fournisseur", client, "fiche", "achat.fournisseurs",
         "Votre groupe d'utilisateurs n'a pas accès aux fiches des tiers.", QString()},
        {"fournisseur", client, "fiche", "vente.clients", QString(), "tiers " + client},
        {"representant", client, "fiche", QString(), QString(), "tiers " + client},
        {"article", article, "fiche", "vente.articles",
         "Votre groupe d'utilisateurs n'a pas accès aux fiches des articles.", QString()},
        {"article", article, "fiche", QString(), QString(), "article " + article},
        // no record behind the row: nothing, not even a question
        {"mois", "2026-03", "fiche", QString(), QString(), QString()},
        {"client", "~autres", "fiche", QString(), QString(), QString()},
        {"client", client, "autre", QString(), QString(), QString()},
    };
    // The right depends on the axis as well as the target: a client's record needs "vente.clients"
    // and a supplier's "achat.fournisseurs". Refusing the other one of the pair must change
    // nothing, which is why both combinations are listed for each axis.
    for (const auto &c : cas) {
        SCOPED_TRACE((c.Axe + QLatin1Char(' ') + c.Cible + QLatin1Char(' ') + c.Refus).toStdString());
        Refuses = {c.Refus};
        Fiches.clear();
        auto e = ElementExpl(c.Axe, {c.Cle});
        TScriptedPrompts prompts;
        LancerExploration(e.get(), 0, c.Cible);
        // No warning expected means no prompt at all, both when the record opens and when there is
        // nothing to open, as for a month or an unknown target.
        if (c.Avertissement.isEmpty()) {
            EXPECT_TRUE(prompts.Asked().isEmpty()) << prompts.Asked().value(0).Text.toStdString();
        } else {
            // Must be an ASSERT: the checks below call first(), which needs a non-empty list.
            ASSERT_EQ(prompts.Asked().size(), 1);
            EXPECT_EQ(prompts.Asked().first().Kind, TPromptKind::Warning);
            EXPECT_EQ(prompts.Asked().first().Text, c.Avertissement);
        }
        // Compares the whole log, so a refused target that still opened a record, or a record
        // opened twice, fails.
        EXPECT_EQ(Fiches, c.Fiche.isEmpty() ? QStringList() : QStringList{c.Fiche});
        // The condition as a whole picks 1 or 0, since && binds tighter than the conditional
        // operator. The count adds up over the loop, so a case that opens a list would have to
        // delete it before the next one, as the previous test does.
        EXPECT_EQ(TFoKvListeFactures::Ouvertes().size(),
                  c.Avertissement.isEmpty() && c.Cible == "documents" ? 1 : 0);
    }
}

TEST_F(TdbExplorationTest, APeriodTheDossierRefusesIsReportedAndOpensNothing) {
    auto e = ElementExpl(QStringLiteral("client"), {QLatin1String(ClientExpl)});
    // A custom period whose start, 31 March, falls after its end, 1 March, so it cannot be
    // resolved into a range.
    e->Parametres.Periode = tpPersonnalisee;
    e->Parametres.Debut = DateTime::FromQDate(QDate(2026, 3, 31));
    e->Parametres.Fin = DateTime::FromQDate(QDate(2026, 3, 1));
    TScriptedPrompts prompts;
    LancerExploration(e.get(), 0, QStringLiteral("documents"));
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked().first().Kind, TPromptKind::Warning);
    EXPECT_TRUE(prompts.Asked().first().Text.startsWith(QStringLiteral("L'exploration n'a pas abouti :\r\n")))
        << prompts.Asked().first().Text.toStdString();
    // Something must follow the introduction: the reason is required, but its wording is left
    // free.
    EXPECT_GT(prompts.Asked().first().Text.size(),
              QStringLiteral("L'exploration n'a pas abouti :\r\n").size());
    EXPECT_TRUE(TFoKvListeFactures::Ouvertes().isEmpty());
}

// ---- JSON path readers

TEST(TdbJsonChemins, ReadersFollowThePathAndConvertOrRefuse) {
    // The names "a" and "A" both exist, which shows that paths are case-sensitive: "A" reads 1
    // while "a.B[0]" finds nothing. The array mixes types and limits so that each reader meets
    // values it converts and values it refuses.
    const TJsonValue doc = Json::Parse(QStringLiteral(
        R"({"a": {"b": [10, "12", 2.5, true, null, "TRUE", 0, "x", 3000000000, -7, 1e2, {"c": "d"}]},
            "A": 1, "s": "texte", "n": -2147483648})"));
    // Each flag is the expected return value and the field after it the expected output. Some
    // values suit one reader only: 3000000000 exceeds an int, yet is true as a boolean and
    // readable as text; 1e2 is refused as an integer and reads "100.0" as text; "12" converts to
    // an integer but not to a boolean.
    struct {
        QString Chemin;
        bool Entier;
        int ValeurEntier;
        bool Booleen;
        bool ValeurBooleen;
        bool Texte;
        QString ValeurTexte;
    } cas[] = {
        {"a.b[0]", true, 10, true, true, true, "10"},
        {"a.b[1]", true, 12, false, false, true, "12"},
        {"a.b[2]", false, 0, true, true, true, "2.5"},
        {"a.b[3]", true, 1, true, true, true, "true"},
        {"a.b[4]", false, 0, false, false, true, QString()},
        {"a.b[5]", false, 0, true, true, true, "TRUE"},
        {"a.b[6]", true, 0, true, false, true, "0"},
        {"a.b[7]", false, 0, false, false, true, "x"},
        {"a.b[8]", false, 0, true, true, true, "3000000000"},
        {"a.b[9]", true, -7, true, true, true, "-7"},
        {"a.b[10]", false, 0, true, true, true, "100.0"},
        {"a.b[11].c", false, 0, false, false, true, "d"},
        {"n", true, -2147483648, true, true, true, "-2147483648"},
        {"A", true, 1, true, true, true, "1"},
        // objects and arrays are no values; missing names and indexes, wrong steps, bad paths
        {"a", false, 0, false, false, false, QString()},
        {"a.b", false, 0, false, false, false, QString()},
        {"a.c", false, 0, false, false, false, QString()},
        {"a.B[0]", false, 0, false, false, false, QString()},
        {"a.b[12]", false, 0, false, false, false, QString()},
        {"s[0]", false, 0, false, false, false, QString()},
        {"a.b.c", false, 0, false, false, false, QString()},
        {"a..b", false, 0, false, false, false, QString()},
        {"a.b[]", false, 0, false, false, false, QString()},
        {"a.b[x]", false, 0, false, false, false, QString()},
        {"a.", false, 0, false, false, false, QString()},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Chemin.toStdString());
        // The starting values differ from what a failed read must leave, so the checks prove that
        // failure resets the output to 0, false or an empty string. For "a.b[7]", which holds "x",
        // n goes from 99 to 0 and b from true to false.
        int n = 99;
        bool b = true;
        QString t = QStringLiteral("avant");
        EXPECT_EQ(JsonLireEntier(&doc, c.Chemin, n), c.Entier);
        EXPECT_EQ(n, c.ValeurEntier);
        EXPECT_EQ(JsonLireBooleen(&doc, c.Chemin, b), c.Booleen);
        EXPECT_EQ(b, c.ValeurBooleen);
        // A JSON null is read successfully as empty text, while a missing path also leaves empty
        // text but returns false. Only the return value tells the two apart.
        EXPECT_EQ(JsonLireTexte(&doc, c.Chemin, t), c.Texte);
        EXPECT_EQ(t, c.ValeurTexte);
    }
    const TJsonValue *tableau = nullptr;
    ASSERT_TRUE(JsonLireTableau(&doc, QStringLiteral("a.b"), tableau));
    // Compares addresses, not contents: the reader hands out a pointer into the document, so it
    // must not be used after the document is gone.
    EXPECT_EQ(tableau, &doc["a"]["b"]); // the document's own array
    // The path exists but leads to a number. The reader refuses it and clears the pointer left by
    // the previous successful read.
    EXPECT_FALSE(JsonLireTableau(&doc, QStringLiteral("a.b[0]"), tableau));
    EXPECT_EQ(tableau, nullptr);
    // the empty path is the value itself; no value finds nothing
    const TJsonValue dix = 10;
    int n = 0;
    EXPECT_TRUE(JsonLireEntier(&dix, QString(), n));
    EXPECT_EQ(n, 10);
    EXPECT_FALSE(JsonLireEntier(nullptr, QString(), n));
    const TJsonValue racine = Json::Parse(QStringLiteral("[[1, 2], [3, 4]]"));
    // A path may start with an index when the root is an array. [1] selects [3, 4], then [0]
    // selects 3.
    EXPECT_TRUE(JsonLireEntier(&racine, QStringLiteral("[1][0]"), n));
    EXPECT_EQ(n, 3);
}
