// The manual entry's server functions on a real dossier: numbering at the first save from a
// counter that never gives a number twice, the save's refusals, validation and each of its
// refusals leaving the draft as it was, the reversal and its replacement linked both ways, and
// the recurring templates.

#include "accounting/ComptaJson.h"
#include "data/KvPgErreurUtilisateur.h"
#include "platform/Exception.h"
#include "platform/JsonFull.h"
#include "tests/accounting/ComptaSaisieFixture.h"

#include <gtest/gtest.h>

namespace {

// Empty strings stand for missing values: NULLIF turns an empty piece id, date or reversal id into
// SQL NULL before the casts, which would raise an error on an empty string. A NULL piece creates a
// new one and a NULL date reaches the function, so the refusal tested is the function's own
// message and not a cast error.
const QString SqlEnregistrer = QStringLiteral(
    "SELECT public.compta_enregistrer_saisie(NULLIF(:piece,'')::uuid, :periode::uuid, :version, "
    ":journal::uuid, CAST(NULLIF(:date::text,'') AS date), :libelle, CAST(:lignes AS jsonb), "
    "NULLIF(:contrepassation,'')::uuid)::text");
// The period is passed beside the piece id, and an empty date goes as NULL. The reversal test
// validates that way, so the function accepts a validation that gives no date.
const QString SqlValider =
    QStringLiteral("SELECT public.compta_valider_piece_id(:piece::uuid,:periode::uuid,:version,"
                   "CAST(NULLIF(:date::text,'') AS date))::text");
// The parameters have the same names as in the validation statement, so one helper can bind both.
// The period and date are here those of the reversal to create, not of the piece being reversed.
const QString SqlContrepasser =
    QStringLiteral("SELECT public.compta_creer_contrepassation(:piece::uuid,:periode::uuid,:version,"
                   "CAST(NULLIF(:date::text,'') AS date))::text");

class ComptaSaisieSql : public ComptaSaisieDossierTest {
protected:
    // The defaults describe a save that is accepted, so a test passes only what it wants to vary.
    // Empty piece and version create a piece; an update needs the id together with the token of
    // the last answer.
    TJsonValue Enregistrer(const QString &APiece, const QString &AVersion, const QString &ALignes,
                           const QString &ADate = QStringLiteral("2026-03-15"),
                           const QString &ALibelle = QStringLiteral("Loyer de mars"),
                           const char *AJournal = JOd, const QString &AContrepassation = {},
                           const char *APeriode = POuvert) {
        return ComptaJson::LireObjet(Appeler(SqlEnregistrer, {{"piece", APiece},
                                                              {"periode", QLatin1String(APeriode)},
                                                              {"version", AVersion},
                                                              {"journal", QLatin1String(AJournal)},
                                                              {"date", ADate},
                                                              {"libelle", ALibelle},
                                                              {"lignes", ALignes},
                                                              {"contrepassation", AContrepassation}}),
                                     QStringLiteral("pas un objet"));
    }
    // The id and the token are both read from the JSON passed in, so the caller chooses which
    // state of the piece it claims to know. Passing an older answer is how a stale token is sent.
    TJsonValue Ecrire(const QString &ASql, const TJsonValue &APiece, const QString &ADate,
                      const char *APeriode = POuvert) {
        return ComptaJson::LireObjet(Appeler(ASql, {{"piece", ComptaJson::Texte(APiece, "id")},
                                                    {"periode", QLatin1String(APeriode)},
                                                    {"version", ComptaJson::Texte(APiece, "version")},
                                                    {"date", ADate}}),
                                     QStringLiteral("pas un objet"));
    }
    // The message a call is refused with ("<aucun>" when it is not).
    template <class F> QString Refus(F &&AAppel) {
        // Only Exception is turned into text; anything else that is thrown escapes and fails the
        // test. The marker returned without a refusal contains none of the expected fragments, so
        // an accepted call makes the assertion fail.
        try {
            AAppel();
        } catch (const Exception &e) {
            return MessageUtilisateur(e);
        }
        return QStringLiteral("<aucun>");
    }
    // Status and token are joined, as in "brouillon/" followed by the version, so one comparison
    // before and after a call detects a changed status as well as a save that only moved the
    // token.
    QString Statut(const TJsonValue &APiece) {
        return Valeur(QStringLiteral("SELECT statut || '/' || version FROM comptapieces WHERE id = '%1'")
                          .arg(ComptaJson::Texte(APiece, "id")));
    }
};

TEST_F(ComptaSaisieSql, NumberedAtFirstSaveFromACounterThatNeverGoesBack) {
    const TJsonValue p1 = Enregistrer({}, {}, LignesLoyer());
    // The digits after the slash are padded to a width that depends on the journal: five here,
    // four for the sales journal at the end of this test.
    EXPECT_EQ(ComptaJson::Texte(p1, "numero"), QStringLiteral("OD-26/00001"));
    EXPECT_EQ(ComptaJson::Texte(p1, "nature_piece"), QStringLiteral("origine"));
    EXPECT_EQ(ComptaJson::Texte(p1, "statut"), QStringLiteral("brouillon"));
    EXPECT_EQ(ComptaJson::Texte(p1, "saisie"), QStringLiteral("true"));
    // An empty line label takes the piece's; amounts come back in the "0.00" form.
    const QString lignes =
        Valeur(QStringLiteral("SELECT string_agg(libelle || ':' || debit || ':' || credit, "
                              "'|' ORDER BY ordre) FROM comptaecritures WHERE piece_id = '%1'")
                   .arg(ComptaJson::Texte(p1, "id")));
    // The first line of the fixture has no label and shows the piece's, while the second keeps its
    // own "Banque". ORDER BY ordre makes the joined text independent of the order in which rows
    // are read.
    EXPECT_EQ(lignes, QStringLiteral("Loyer de mars:100.00:0.00|Banque:0.00:100.00"));

    // An update keeps the number and answers a new token; the old token is refused after it.
    const TJsonValue p1b = Enregistrer(ComptaJson::Texte(p1, "id"), ComptaJson::Texte(p1, "version"),
                                       LignesLoyer("250.00", "250.00"), QStringLiteral("2026-03-20"));
    EXPECT_EQ(ComptaJson::Texte(p1b, "numero"), QStringLiteral("OD-26/00001"));
    EXPECT_EQ(ComptaJson::Texte(p1b, "date_comptable"), QStringLiteral("2026-03-20"));
    EXPECT_NE(ComptaJson::Texte(p1b, "version"), ComptaJson::Texte(p1, "version"));
    // The token of the first save is sent again although the update has replaced it. The function
    // must refuse this, or a second window on the same piece would overwrite the first one's
    // changes unnoticed.
    EXPECT_TRUE(Refus([&] {
                    Enregistrer(ComptaJson::Texte(p1, "id"), ComptaJson::Texte(p1, "version"), LignesLoyer());
                }).contains(QStringLiteral("modifiée entre-temps")));

    // A deleted piece's number is not given again; each journal counts on its own.
    db->ExecuteDirect(QStringLiteral("DELETE FROM comptaecritures; DELETE FROM comptapieces;"));
    // The tables are empty at this point, so a number computed from the existing pieces would be
    // 00001 again. Getting 00002 proves that the counter is kept apart from the pieces.
    EXPECT_EQ(ComptaJson::Texte(Enregistrer({}, {}, LignesLoyer()), "numero"), QStringLiteral("OD-26/00002"));
    // The other journal starts at its own first number, although the first journal has already
    // given two.
    EXPECT_EQ(ComptaJson::Texte(Enregistrer({}, {}, LignesLoyer(), QStringLiteral("2026-03-15"),
                                            QStringLiteral("Vente"), JVente),
                                "numero"),
              QStringLiteral("VT-26/0001"));
}

TEST_F(ComptaSaisieSql, SaveRefusals) {
    struct Cas {
        const char *quoi;
        QString lignes, date, libelle;
        const char *periode;
        const char *message;
    };
    // Each row spoils one thing and leaves the rest acceptable, so the message can only come from
    // that check. The closed period gets a 2025 date, since a 2026 one could be refused for its
    // date first. The last row is valid JSON, but an object where an array is needed.
    const Cas cas[] = {
        {"libellé vide", LignesLoyer(), "2026-03-15", "  ", POuvert, "Renseignez le libellé de la pièce."},
        {"sans date", LignesLoyer(), "", "Loyer", POuvert, "Renseignez la date comptable."},
        {"hors exercice", LignesLoyer(), "2027-01-02", "Loyer", POuvert, "hors de l'exercice"},
        {"exercice clos", LignesLoyer(), "2025-03-15", "Loyer", PClos, "est clôturé"},
        {"deux montants", R"([{"compte":"613000","debit":"1.00","credit":"1.00"}])", "2026-03-15", "Loyer",
         POuvert, "un seul montant positif"},
        {"sans compte", R"([{"compte":" ","debit":"1.00","credit":"0.00"}])", "2026-03-15", "Loyer", POuvert,
         "le compte est obligatoire"},
        {"pas une liste", "{}", "2026-03-15", "Loyer", POuvert, "doivent être une liste"},
    };
    // Messages are compared by fragment because some carry variable parts. The label of the case
    // is printed on failure, as all rows share the same assertion.
    for (const Cas &c : cas)
        EXPECT_TRUE(Refus([&] {
                        Enregistrer({}, {}, c.lignes, c.date, c.libelle, JOd, {}, c.periode);
                    }).contains(QString::fromUtf8(c.message)))
            << c.quoi;
    // No save has succeeded so far in this test, so a count of zero shows that a refusal leaves no
    // half-written piece behind. A successful save placed above would make this check meaningless.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM comptapieces")), QStringLiteral("0"));

    // Without 'generer' the server refuses too.
    Acces(QStringLiteral(R"({"comptabilite.generer": false})"));
    // The right is withdrawn only after the table of cases, otherwise its refusal could hide the
    // others. The arguments are those of an accepted save, and the message is compared whole.
    EXPECT_EQ(Refus([&] { Enregistrer({}, {}, LignesLoyer()); }),
              QStringLiteral("Saisie comptable non autorisée pour ce groupe."));
}

TEST_F(ComptaSaisieSql, ValidationRefusalsKeepTheDraft) {
    // The lock is inclusive: with 2026-02-28 as the locked limit, validating at that very date is
    // refused in the table below, while 2026-03-15 gets past the lock and reaches the other
    // checks.
    db->ExecuteDirect(
        QStringLiteral("UPDATE periodeclotures SET compta_verrou_mois = '2026-02-28' WHERE id = '%1'")
            .arg(QLatin1String(POuvert)));
    struct Cas {
        const char *quoi;
        QString lignes;
        const char *date;
        bool perime;
        const char *message;
    };
    // All these drafts are saved without complaint: a draft may be unbalanced by a cent (100.00
    // against 99.99), have no lines or use an unknown account. These rules apply at validation
    // only, so moving them to the save would break this test.
    const Cas cas[] = {
        {"déséquilibrée", LignesLoyer("100.00", "99.99"), "2026-03-15", false, "n'est pas équilibrée"},
        {"à zéro", R"([])", "2026-03-15", false, "aucun montant"},
        {"compte inactif",
         R"([{"compte":"471000","debit":"5.00","credit":"0.00"},{"compte":"512000","debit":"0.00","credit":"5.00"}])",
         "2026-03-15", false, "Le compte 471000 est absent du plan comptable ou inactif."},
        {"compte absent",
         R"([{"compte":"999","debit":"5.00","credit":"0.00"},{"compte":"512000","debit":"0.00","credit":"5.00"}])",
         "2026-03-15", false, "Le compte 999 est absent"},
        {"mois verrouillé", LignesLoyer(), "2026-02-28", false, "est verrouillé"},
        {"jeton périmé", LignesLoyer(), "2026-03-15", true, "modifiée entre-temps"},
    };
    for (const Cas &c : cas) {
        const TJsonValue p = Enregistrer({}, {}, c.lignes);
        // This copy keeps the token of the first save. In the stale case the second save below
        // moves the stored token on, and the copy is then one step behind.
        TJsonValue envoi = p;
        if (c.perime)
            Enregistrer(ComptaJson::Texte(p, "id"), ComptaJson::Texte(p, "version"), c.lignes);
        // Read after the optional second save, because that save changes the token itself. Read
        // earlier, the comparison would blame the refused validation for it.
        const QString avant = Statut(p);
        EXPECT_TRUE(Refus([&] {
                        Ecrire(SqlValider, envoi, QLatin1String(c.date));
                    }).contains(QString::fromUtf8(c.message)))
            << c.quoi;
        EXPECT_EQ(Statut(p), avant) << c.quoi;
    }

    // The draft is saved while all rights are in place, then only the right to validate is
    // withdrawn, so the refusal concerns validation alone.
    const TJsonValue p = Enregistrer({}, {}, LignesLoyer());
    Acces(QStringLiteral(R"({"comptabilite.valider": false})"));
    EXPECT_EQ(Refus([&] { Ecrire(SqlValider, p, QStringLiteral("2026-03-31")); }),
              QStringLiteral("Validation comptable non autorisée."));
    Acces(QString());
    // The token from before the refused attempt still works, so a refusal does not use it up. The
    // date given here replaces the one saved with the draft: 2026-03-15 becomes 2026-03-31.
    const TJsonValue v = Ecrire(SqlValider, p, QStringLiteral("2026-03-31"));
    EXPECT_EQ(ComptaJson::Texte(v, "statut"), QStringLiteral("validee"));
    EXPECT_EQ(ComptaJson::Texte(v, "date_comptable"), QStringLiteral("2026-03-31"));
    EXPECT_EQ(ComptaJson::Texte(v, "validee_utilisateur"), QStringLiteral("Essai"));
    EXPECT_FALSE(ComptaJson::Texte(v, "validee_le").isEmpty());
    // Validated pieces are frozen: neither saved nor validated again.
    EXPECT_TRUE(Refus([&] {
                    // The id and token come from the validation's own answer and are therefore
                    // current. The refusal is then due to the status of the piece and not to a
                    // stale token.
                    Enregistrer(ComptaJson::Texte(v, "id"), ComptaJson::Texte(v, "version"), LignesLoyer());
                }).contains(QStringLiteral("n'est pas un brouillon modifiable")));
    EXPECT_TRUE(Refus([&] { Ecrire(SqlValider, v, {}); }).contains(QStringLiteral("déjà validée")));
}

TEST_F(ComptaSaisieSql, ReversalThenReplacementLinkedBothWays) {
    const TJsonValue brouillon = Enregistrer({}, {}, LignesLoyer());
    // A draft can still be corrected directly, so only a validated piece is reversed. The same
    // draft is validated just after, with the token this refused call has left valid.
    EXPECT_TRUE(Refus([&] {
                    Ecrire(SqlContrepasser, brouillon, QStringLiteral("2026-04-01"));
                }).contains(QStringLiteral("Seule une pièce validée")));
    const TJsonValue origine = Ecrire(SqlValider, brouillon, {});
    // The period sent is the one that would receive the reversal. The original lies in the open
    // period, but a closed target is enough for a refusal.
    EXPECT_TRUE(Refus([&] {
                    Ecrire(SqlContrepasser, origine, QStringLiteral("2025-12-01"), PClos);
                }).contains(QStringLiteral("est clôturé")));

    const TJsonValue cp = Ecrire(SqlContrepasser, origine, QStringLiteral("2026-04-01"));
    EXPECT_EQ(ComptaJson::Texte(cp, "nature_piece"), QStringLiteral("contrepassation"));
    EXPECT_EQ(ComptaJson::Texte(cp, "statut"), QStringLiteral("brouillon"));
    EXPECT_EQ(ComptaJson::Texte(cp, "piece_source_numero"), QStringLiteral("OD-26/00001"));
    // The reversal takes its number from the same journal counter. It is 00002, so the two refused
    // reversals above used no number.
    EXPECT_EQ(ComptaJson::Texte(cp, "numero"), QStringLiteral("OD-26/00002"));
    // The order of the lines and their accounts are kept and only the sides are exchanged: 613000
    // was debited 100.00 and is now credited 100.00, and the second line goes the other way.
    const TJsonValue ecr = cp.at("ecritures");
    ASSERT_EQ(ecr.size(), 2);
    EXPECT_EQ(ComptaJson::Texte(ecr.at(0), "compte"), QStringLiteral("613000"));
    EXPECT_EQ(ComptaJson::Texte(ecr.at(0), "credit"), QStringLiteral("100.00"));
    EXPECT_EQ(ComptaJson::Texte(ecr.at(1), "debit"), QStringLiteral("100.00"));
    // The reversed piece names its reversal; a second one is refused.
    const TJsonValue origineLue =
        ComptaJson::LireObjet(Valeur(QStringLiteral("SELECT public.compta_lire_piece('%1', NULL)::text")
                                         .arg(ComptaJson::Texte(origine, "id"))),
                              QStringLiteral("?"));
    // The original is read again because the JSON held since its validation predates the reversal.
    // The fresh reading also gives the next call a current token, so its refusal concerns the
    // existing reversal.
    EXPECT_EQ(ComptaJson::Texte(origineLue, "contrepassation_id"), ComptaJson::Texte(cp, "id"));
    EXPECT_TRUE(Refus([&] {
                    Ecrire(SqlContrepasser, origineLue, QStringLiteral("2026-04-02"));
                }).contains(QStringLiteral("a déjà sa contrepassation")));
    // A reversal draft's lines are frozen, and a reversal is not replaced before it is validated.
    EXPECT_TRUE(Refus([&] {
                    Enregistrer(ComptaJson::Texte(cp, "id"), ComptaJson::Texte(cp, "version"), LignesLoyer());
                }).contains(QStringLiteral("n'est pas un brouillon modifiable")));
    // An empty piece id with a reversal id asks for a new replacement. It is refused here because
    // the reversal is still a draft; the same kind of call succeeds once it is validated.
    EXPECT_TRUE(Refus([&] {
                    Enregistrer({}, {}, LignesLoyer(), QStringLiteral("2026-04-01"), QStringLiteral("R"), JOd,
                                ComptaJson::Texte(cp, "id"));
                }).contains(QStringLiteral("Seule une contrepassation validée")));

    const TJsonValue cpv = Ecrire(SqlValider, cp, QStringLiteral("2026-04-05"));
    EXPECT_TRUE(Refus([&] {
                    Ecrire(SqlContrepasser, cpv, QStringLiteral("2026-04-06"));
                }).contains(QStringLiteral("est une contrepassation")));

    // The replacement names the reversal as its source, not the original, which gives the chain
    // original, reversal, replacement. Its amounts are free: 120.00 here against 100.00 in the
    // original.
    const TJsonValue rp =
        Enregistrer({}, {}, LignesLoyer("120.00", "120.00"), QStringLiteral("2026-04-05"),
                    QStringLiteral("Remplacement : OD-26/00001"), JOd, ComptaJson::Texte(cp, "id"));
    EXPECT_EQ(ComptaJson::Texte(rp, "nature_piece"), QStringLiteral("remplacement"));
    EXPECT_EQ(ComptaJson::Texte(rp, "piece_source_id"), ComptaJson::Texte(cp, "id"));
    const TJsonValue cpLue =
        ComptaJson::LireObjet(Valeur(QStringLiteral("SELECT public.compta_lire_piece('%1', NULL)::text")
                                         .arg(ComptaJson::Texte(cp, "id"))),
                              QStringLiteral("?"));
    EXPECT_EQ(ComptaJson::Texte(cpLue, "remplacement_id"), ComptaJson::Texte(rp, "id"));
    EXPECT_EQ(ComptaJson::Texte(cpLue, "remplacement_periode_id"), QLatin1String(POuvert));
    // The first replacement is still a draft, yet a second is refused: the link counts from the
    // save, not from the validation.
    EXPECT_TRUE(Refus([&] {
                    Enregistrer({}, {}, LignesLoyer(), QStringLiteral("2026-04-05"), QStringLiteral("R2"),
                                JOd, ComptaJson::Texte(cp, "id"));
                }).contains(QStringLiteral("a déjà sa pièce de remplacement")));
}

TEST_F(ComptaSaisieSql, TemplatesByUpperCasedCode) {
    // The first argument is always NULL in this test, so an existing template can be recognised
    // only by its code.
    const QString sql = QStringLiteral("SELECT public.compta_trame_enregistrer(NULL, :code, :libelle, "
                                       "NULLIF(:journal,'')::uuid, CAST(:lignes AS jsonb))::text");
    auto enregistrer = [&](const char *ACode, const char *ALibelle, const QString &ALignes) {
        return Appeler(sql, {{"code", QString::fromUtf8(ACode)},
                             {"libelle", QString::fromUtf8(ALibelle)},
                             {"journal", QLatin1String(JOd)},
                             {"lignes", ALignes}});
    };
    EXPECT_TRUE(Refus([&] {
                    enregistrer("  ", "Vide", LignesLoyer());
                }).contains(QStringLiteral("Le code de la trame est obligatoire.")));
    // The code is trimmed and upper-cased before it is stored, so " loyer_mens " and the later
    // "LOYER_MENS" are one template. The third call therefore replaces the label and lines of the
    // first.
    enregistrer(" loyer_mens ", "Loyer", LignesLoyer());
    enregistrer("AMORT", "Amortissements", QStringLiteral("[]"));
    enregistrer("LOYER_MENS", "Loyer mensuel", LignesLoyer("80.00", "80.00"));
    const TJsonValue liste =
        ComptaJson::Lire(Valeur(QStringLiteral("SELECT public.compta_trames_lister()::text")));
    // Three saves leave two templates. AMORT was saved after the first one but is listed before
    // it, in the order of the codes. The window numbers its choices from this list.
    ASSERT_EQ(liste.size(), 2);
    EXPECT_EQ(ComptaJson::Texte(liste.at(0), "code"), QStringLiteral("AMORT"));
    EXPECT_EQ(ComptaJson::Texte(liste.at(1), "code"), QStringLiteral("LOYER_MENS"));
    EXPECT_EQ(ComptaJson::Texte(liste.at(1), "libelle"), QStringLiteral("Loyer mensuel"));
    EXPECT_EQ(ComptaJson::Texte(liste.at(1), "journal_id"), QLatin1String(JOd));
    // The amount is the 80.00 of the last save and not the earlier 100.00, so the lines were
    // replaced along with the label.
    EXPECT_EQ(ComptaJson::Texte(liste.at(1).at("lignes").at(0), "debit"), QStringLiteral("80.00"));
}

} // namespace
