// The analytic plan's server functions on a real dossier: what a section's parent, a key's lines
// and a cascade rule may be, the generation of sections from business records, and the cascade
// distribution of a two-level plan in rule order.

#include "platform/JsonFull.h"
#include "tests/accounting/ComptaAnalytPlanFixture.h"

#include <gtest/gtest.h>

namespace {

// Starts with no axis, section, key or store, as the fixture's SetUp deletes them; each test
// builds its own plan and may count whole tables.
class ComptaAnalytPlanSql : public ComptaAnalytDossierTest {};

// The tree is A > B > C on one axis, with X alone on another. Refused moves must leave it intact,
// since the later checks build on it.
TEST_F(ComptaAnalytPlanSql, SectionParentsThatWouldBreakTheTreeAreRefused) {
    const QString axe = Axe("CENTRES");
    const QString autre = Axe("PRODUITS", 2);
    const QString a = Section(axe, "A");
    const QString b = Section(axe, "B", "principale", a);
    const QString c = Section(axe, "C", "principale", b);
    const QString ailleurs = Section(autre, "X");
    // Passing the section's id saves an existing section under a new parent. An accepted call
    // really moves it; an empty answer means it was accepted.
    auto rattacher = [&](const QString &ASection, const QString &AParent, const char *ACode) {
        return Refus(QStringLiteral("SELECT public.compta_analyt_enregistrer_section('%1', '%2', '%3', '%4', "
                                    "'', 'principale', true, '', NULL, NULL, true)")
                         .arg(ASection, axe, AParent, QLatin1String(ACode)));
    };
    const QString cycle =
        QStringLiteral("Une section ne peut pas être rattachée à elle-même ni à l'une de ses sous-sections.");
    EXPECT_EQ(rattacher(a, a, "A"), cycle);
    EXPECT_EQ(rattacher(a, c, "A"), cycle); // a grandchild
    EXPECT_EQ(rattacher(a, ailleurs, "A"), QStringLiteral("La section parente n'appartient pas à cet axe."));
    // The new code is a lowercase b while the axis holds B, so codes are compared without regard
    // to case, and the message quotes the code as it was typed.
    EXPECT_EQ(
        Refus(QStringLiteral("SELECT public.compta_analyt_enregistrer_section(NULL, '%1', NULL, 'b', '', "
                             "'principale', true, '', NULL, NULL, true)")
                  .arg(axe)),
        QStringLiteral("Le code de section « b » existe déjà sur cet axe."));
    // Moving a branch under a section outside it is allowed and keeps its children.
    EXPECT_EQ(rattacher(b, Section(axe, "D"), "B"), QString());
    // C was not named in the move, so its parent must still be B.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT (parent_id = '%1')::text FROM compta_analyt_sections WHERE id = '%2'")
                   .arg(b, c)),
        QStringLiteral("true"));
    // The list gives each parent before its children, with their depth.
    const TJsonValue l = Json::Parse(
        Valeur(QStringLiteral("SELECT public.compta_analyt_lister_sections('%1', false)::text").arg(axe)));
    QStringList ordre;
    for (const TJsonValue &s : l)
        ordre << Json::GetString(s, QStringLiteral("code")) +
                     QString::number(Json::GetInt(s, QStringLiteral("niveau")));
    // Each item is a code followed by its depth. B now hangs under D, so it follows D at depth 1
    // with C at depth 2; had the move failed, the list would read A0 B1 C2 D0.
    EXPECT_EQ(ordre.join(QLatin1Char(' ')), QStringLiteral("A0 D0 B1 C2"));
}

TEST_F(ComptaAnalytPlanSql, KeyLinesMustNameImputableSectionsOfTheAxisAndTotal100) {
    const QString axe = Axe("CENTRES");
    const QString a = Section(axe, "A");
    const QString b = Section(axe, "B");
    // The last argument makes G a section that is not imputable, which a key line may not name.
    const QString groupe = Section(axe, "G", "principale", QString(), false);
    const QString ailleurs = Section(Axe("AUTRE", 2), "X");
    // Sends the lines as a new key and answers the refusal, empty when the key is stored.
    auto cle = [&](const QString &ALignes) {
        return Refus(QStringLiteral("SELECT public.compta_analyt_enregistrer_cle(NULL, '%1', 'K', 'Clé', "
                                    "'pourcentage', true, '%2'::jsonb)")
                         .arg(axe, ALignes));
    };
    auto ligne = [](const QString &ASection, const char *APct) {
        return QStringLiteral(R"({"section_id":"%1","pourcentage":%2})").arg(ASection, QLatin1String(APct));
    };
    struct Cas {
        QString Lignes;
        QString Message;
    };
    // The cases on a section, a duplicate or a range total exactly 100 (60 + 40, 50 + 50, 120 -
    // 20), so the total check can't be what refuses them. The total is compared to the hundredth:
    // 33.33 + 66.66 = 99.99 is refused and 33.33 + 66.67 = 100 passes.
    const QList<Cas> cas{
        {QStringLiteral("[%1,%2]").arg(ligne(a, "60"), ligne(b, "30")),
         QStringLiteral("Les lignes de la clé totalisent 90 % au lieu de 100 %.")},
        {QStringLiteral("[%1,%2]").arg(ligne(a, "33.33"), ligne(b, "66.66")),
         QStringLiteral("Les lignes de la clé totalisent 99.99 % au lieu de 100 %.")},
        {QStringLiteral("[%1,%2]").arg(ligne(a, "60"), ligne(ailleurs, "40")),
         QStringLiteral("Ligne 2 de la clé : la section doit être une section imputable de cet axe.")},
        {QStringLiteral("[%1,%2]").arg(ligne(a, "60"), ligne(groupe, "40")),
         QStringLiteral("Ligne 2 de la clé : la section doit être une section imputable de cet axe.")},
        {QStringLiteral("[%1,%2]").arg(ligne(a, "50"), ligne(a, "50")),
         QStringLiteral("Ligne 2 de la clé : la section figure déjà dans la clé.")},
        {QStringLiteral("[%1,%2]").arg(ligne(a, "120"), ligne(b, "-20")),
         QStringLiteral("Ligne 1 de la clé : le pourcentage doit être compris entre 0 et 100.")},
        {QStringLiteral("[]"), QStringLiteral("La clé de répartition doit avoir au moins une ligne.")},
        {QStringLiteral("[%1,%2]").arg(ligne(a, "33.33"), ligne(b, "66.67")), QString()},
    };
    // Standard strings keep the accented messages readable in a failure, and the lines sent tell
    // which case failed.
    for (const Cas &c : cas)
        EXPECT_EQ(cle(c.Lignes).toStdString(), c.Message.toStdString()) << c.Lignes.toStdString();
    // The table is read without a filter, so it also shows that the refused keys left no lines
    // behind. Percentages come back with four decimals.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT string_agg(pourcentage::text, ' ' ORDER BY ordre) FROM "
                                    "compta_analyt_cle_lignes")),
              QStringLiteral("33.3300 66.6700"));
}

TEST_F(ComptaAnalytPlanSql, SynchronisationCreatesOneSectionPerStoreThenRelabels) {
    const QString axe = Axe("MAG", 1, "magasin");
    Section(axe, "Oran"); // a section typed by hand holds the code the first store would take
    // The ids are fixed because the start of an id ends up in a code: Oran is already taken, so
    // that store's section becomes Oran-0190a1b2, from the first eight characters of its id.
    db->ExecuteDirect(QStringLiteral("INSERT INTO magazin (id, nom) VALUES "
                                     "('0190a1b2-0c12-7000-8000-000000000001', 'Alger'),"
                                     "('0190a1b2-0c12-7000-8000-000000000002', 'Oran')"));
    const QString sync =
        QStringLiteral("SELECT public.compta_analyt_synchroniser_metier('%1', NULL)::text").arg(axe);
    TJsonValue r = Json::Parse(Valeur(sync));
    EXPECT_EQ(Json::GetInt(r, QStringLiteral("crees")), 2);
    EXPECT_EQ(Json::GetInt(r, QStringLiteral("maj")), 0);
    // The section typed by hand has no source_id and is left out here.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT string_agg(code || '=' || libelle, ' ' ORDER BY code) FROM "
                                    "compta_analyt_sections WHERE source_id IS NOT NULL")),
              QStringLiteral("Alger=Alger Oran-0190a1b2=Oran"));
    // One store is renamed and one added, while Oran is untouched; the second run must therefore
    // count one update and one creation, and not count Oran.
    db->ExecuteDirect(QStringLiteral("UPDATE magazin SET nom = 'Alger Centre' WHERE nom = 'Alger';"
                                     "INSERT INTO magazin (nom) VALUES ('Sétif')"));
    r = Json::Parse(Valeur(sync));
    EXPECT_EQ(Json::GetInt(r, QStringLiteral("crees")), 1);
    EXPECT_EQ(Json::GetInt(r, QStringLiteral("maj")), 1);
    // The hand-typed section plus Alger, Oran and Sétif make four: the renamed store kept its
    // section instead of gaining a second one.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT count(*) FROM compta_analyt_sections WHERE axe_id = '%1'").arg(axe)),
        QStringLiteral("4"));
    // A manual axis has nothing to synchronise.
    EXPECT_EQ(
        Refus(QStringLiteral("SELECT public.compta_analyt_synchroniser_metier('%1', NULL)").arg(Axe("M", 2))),
        QStringLiteral("L'axe n'a pas de source métier à synchroniser."));
}

// A structure section (administration, 1000.00 allocated) spread on an auxiliary one
// (maintenance, 100.00 of its own) and two principal ones; the maintenance spread on the two.
class ComptaAnalytCascade : public ComptaAnalytDossierTest {
protected:
    // Ids as text, filled by SetUp: the axis, its four sections, then the key of the
    // administration and that of the maintenance.
    QString axe, adm, ent, ate, com, cleAdm, cleEnt;

    void SetUp() override {
        ComptaAnalytDossierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        axe = Axe("CENTRES");
        adm = Section(axe, "ADM", "structure");
        ent = Section(axe, "ENT", "auxiliaire");
        ate = Section(axe, "ATE");
        com = Section(axe, "COM");
        // The keys hold section ids, so the sections must exist first. On 1000 this key gives
        // 200.00, 333.30 and 466.70.
        cleAdm = Cle("KADM", {{ent, "20"}, {ate, "33.33"}, {com, "46.67"}});
        cleEnt = Cle("KENT", {{ate, "60"}, {com, "40"}});
        // The draft piece puts a further 500 on the administration. It must not be spread: with it
        // the source would hold 1500 and its first movement would be 300.00 instead of 200.00.
        db->ExecuteDirect(
            QStringLiteral(
                "INSERT INTO comptapieces (id, periode_id, date_comptable, libelle, statut) VALUES"
                " ('0190a1b2-0c12-7000-8001-000000000001', '%1', '2026-03-01', 'Charges', 'validee'),"
                " ('0190a1b2-0c12-7000-8001-000000000002', '%1', '2026-03-02', 'Brouillon', 'brouillon');"
                "INSERT INTO comptaecritures (id, piece_id, compte, debit) VALUES"
                " ('0190a1b2-0c12-7000-8002-000000000001', '0190a1b2-0c12-7000-8001-000000000001', '62', "
                "1000),"
                " ('0190a1b2-0c12-7000-8002-000000000002', '0190a1b2-0c12-7000-8001-000000000001', '61', "
                "100),"
                " ('0190a1b2-0c12-7000-8002-000000000003', '0190a1b2-0c12-7000-8001-000000000002', '61', "
                "500);"
                "INSERT INTO compta_analyt_ventilations (ecriture_id, axe_id, section_id, debit) VALUES"
                " ('0190a1b2-0c12-7000-8002-000000000001', '%2', '%3', 1000),"
                " ('0190a1b2-0c12-7000-8002-000000000002', '%2', '%4', 100),"
                " ('0190a1b2-0c12-7000-8002-000000000003', '%2', '%3', 500);")
                .arg(QLatin1String(POuvert), axe, adm, ent));
    }
    // Stores a percentage key from pairs of section id and percentage, in the order given, and
    // answers its id as text.
    QString Cle(const char *ACode, const QList<std::pair<QString, const char *>> &ALignes) {
        QStringList l;
        for (const auto &[section, pct] : ALignes)
            l << QStringLiteral(R"({"section_id":"%1","pourcentage":%2})").arg(section, QLatin1String(pct));
        return Valeur(QStringLiteral("SELECT public.compta_analyt_enregistrer_cle(NULL, '%1', '%2', '', "
                                     "'pourcentage', true, '[%3]'::jsonb)")
                          .arg(axe, QLatin1String(ACode), l.join(QLatin1Char(','))));
    }
    // Saves a rule without giving an id; AOrdre is its rank in the cascade. The rank needs its own
    // arg call because the form with several arguments takes only strings.
    void Regle(const QString &ASource, const QString &ACle, int AOrdre) {
        Valeur(QStringLiteral(
                   "SELECT public.compta_analyt_enregistrer_repartition(NULL, NULL, '%1', '%2', '%3', "
                   "%4, 'solde_debit', true)")
                   .arg(axe, ASource, ACle)
                   .arg(AOrdre));
    }
    // The movements as "source>destination:amount", in their order.
    QString Mouvements() {
        // The amounts are read as text, which keeps their two decimals, and the movements are not
        // sorted, since their order is part of what is checked.
        const TJsonValue r = Json::Parse(Valeur(
            QStringLiteral("SELECT public.compta_analyt_deverser(NULL, '%1', NULL, NULL)::text").arg(axe)));
        QStringList l;
        for (const TJsonValue &m : r["mouvements"])
            l << Json::GetString(m, QStringLiteral("section_source_code")) + QLatin1Char('>') +
                     Json::GetString(m, QStringLiteral("section_destination_code")) + QLatin1Char(':') +
                     Json::GetString(m, QStringLiteral("montant"));
        return l.join(QLatin1Char(' '));
    }
};

TEST_F(ComptaAnalytCascade, RulesRunInTheirOrderEachSpreadingWhatItsSourceHoldsThen) {
    // Counted before the rules exist and compared at the end: computing the cascade must write no
    // allocation, so both runs start from the same 1000 and 100.
    const QString avant = Valeur(QStringLiteral("SELECT count(*) FROM compta_analyt_ventilations"));
    Regle(adm, cleAdm, 10);
    Regle(ent, cleEnt, 20);
    // The maintenance spreads its own 100 and the 200 received; the last line takes the rounding.
    EXPECT_EQ(Mouvements(), QStringLiteral("ADM>ENT:200.00 ADM>ATE:333.30 ADM>COM:466.70 "
                                           "ENT>ATE:180.00 ENT>COM:120.00"));
    // Saved again with the other order, the same source's rule is replaced: the maintenance now
    // spreads only its own share before the administration sends it more.
    Regle(ent, cleEnt, 5);
    // Still two rules although Regle gave no id the third time: the saved rule is found by its
    // source.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM compta_analyt_repartitions")), QStringLiteral("2"));
    // At rank 5 the maintenance holds only its own 100, giving 60 and 40; the 200 that arrives
    // afterwards stays on it.
    EXPECT_EQ(Mouvements(), QStringLiteral("ENT>ATE:60.00 ENT>COM:40.00 "
                                           "ADM>ENT:200.00 ADM>ATE:333.30 ADM>COM:466.70"));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM compta_analyt_ventilations")), avant);
}

TEST_F(ComptaAnalytCascade, RuleNeedsAnAuxiliaryOrStructureSourceOutsideItsKey) {
    auto regle = [&](const QString &ASource, const QString &ACle) {
        return Refus(
            QStringLiteral("SELECT public.compta_analyt_enregistrer_repartition(NULL, NULL, '%1', '%2', "
                           "'%3', 10, 'solde_debit', true)")
                .arg(axe, ASource, ACle));
    };
    // ATE is a principal section and also appears in this key, so both rules are broken; the
    // message about the source's nature is the one that comes back.
    EXPECT_EQ(
        regle(ate, cleEnt),
        QStringLiteral("La section source doit être une section auxiliaire ou de structure de cet axe."));
    // The maintenance has an accepted nature, but this key gives it 20 %, so it would send part of
    // its balance to itself.
    EXPECT_EQ(regle(ent, cleAdm),
              QStringLiteral("La clé de répartition ne peut pas reverser la section source sur elle-même."));
    // The same key is accepted for the administration, a structure section that none of its lines
    // names.
    EXPECT_EQ(regle(adm, cleAdm), QString());
}

} // namespace
