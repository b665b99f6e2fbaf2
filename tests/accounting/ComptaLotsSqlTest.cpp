// The pieces list and the batches on a real dossier: a batch where one document fails still
// makes the others' drafts and gives the failing one none, a second batch keeps what exists, a
// deleted draft frees its document and its number is not given again, each reason a deletion or
// a validation is refused for, and the filters of the three lists.

#include "data/KvPgErreurUtilisateur.h"
#include "platform/Exception.h"
#include "tests/accounting/ComptaLotsFixture.h"

#include <gtest/gtest.h>

namespace {

// Adds the two list readers to the batch helpers. Both flatten each row into one text joined by
// bars, so a test compares a whole list, with its order, in a single expectation.
class ComptaLotsSql : public ComptaLotsDossierTest {
protected:
    // The documents of the model: "numero|piece_numero|piece_statut".
    QStringList Documents(bool ASansPiece, const QString &ARecherche = {}) {
        // The flag travels as the text "true" or "false" and is cast twice, because the helper
        // binds its parameters as strings. With it on, the expected rows are the documents that
        // have no piece yet. The two coalesce calls keep a missing piece readable, as
        // "FV-0002||Sans pièce" rather than null marks.
        return Lignes(
            QStringLiteral("SELECT numero, coalesce(piece_numero,''), coalesce(piece_statut,'Sans "
                           "pièce') FROM public.compta_documents_generation(:m,:p,:r,:s::text::boolean)"),
            {{"m", QLatin1String(Modele)},
             {"p", QLatin1String(POuvert)},
             {"r", ARecherche},
             {"s", ASansPiece ? QStringLiteral("true") : QStringLiteral("false")}});
    }
    // The pieces list: "numero|statut|journal|document|debit" as the window reads them.
    QStringList Pieces(const QString &AModele, const QString &AStatut, const QString &ARecherche) {
        // The all-zero uuid is turned into NULL, which lifts the model filter. WITH ORDINALITY
        // numbers the rows as the function returns them and the ORDER BY restores that order, so
        // the tests check the function's own sorting. A manual entry has no document number in its
        // preview and shows "Saisie manuelle" in that column.
        return Lignes(
            QStringLiteral(
                "SELECT p->>'numero', p->>'statut', p#>>'{apercu,modeles,0,codejournal}',"
                " coalesce(p#>>'{apercu,document,numero}', CASE WHEN (p->>'saisie')::boolean THEN "
                "'Saisie manuelle' END), p#>>'{apercu,modeles,0,total_debit}'"
                " FROM public.compta_lister_pieces(:p, NULLIF(:m::uuid,"
                "'00000000-0000-0000-0000-000000000000'::uuid), :s, :r) WITH ORDINALITY x(p, n) ORDER BY n"),
            {{"p", QLatin1String(POuvert)}, {"m", AModele}, {"s", AStatut}, {"r", ARecherche}});
    }
};

TEST_F(ComptaLotsSql, AFailingDocumentGetsNoDraftAndLeavesTheOthersCreated) {
    // The invoice is sent twice on purpose: four ids must give three answers, in the order of
    // first appearance.
    const QStringList r = Generer({Facture, FactureEnErreur, Avoir, Facture});
    // A fatal assertion, since the next lines index the three rows.
    ASSERT_EQ(r.size(), 3) << r.join('\n').toStdString();
    EXPECT_EQ(r[0], QStringLiteral("cree|FV-0001|VT-26/0001|"));
    // The number between the two bars is an empty text; a null would read as "∅". One line is in
    // error because the client of this invoice has no auxiliary account.
    EXPECT_TRUE(r[1].startsWith(QStringLiteral("erreur|FV-0002||L'aperçu compte 1 ligne(s) en erreur")))
        << r[1].toStdString();
    // The message names the faulty line by its rule's label, here the first rule of the model.
    EXPECT_TRUE(r[1].contains(QStringLiteral("(Tiers : "))) << r[1].toStdString();
    // The failed document's savepoint took its number back: the next draft follows the first.
    EXPECT_EQ(r[2], QStringLiteral("cree|AV-0001|VT-26/0002|"));
    // Counting in the table proves that no half-made piece stays behind the error row.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM comptapieces WHERE document_id = '%1'")
                         .arg(QLatin1String(FactureEnErreur))),
              QStringLiteral("0"));
    // The accounting date is the document's own date: 10 March for the invoice, 12 March for the
    // credit note.
    EXPECT_EQ(Valeur(QStringLiteral(
                  "SELECT string_agg(date_comptable::text, ',' ORDER BY numero) FROM comptapieces")),
              QStringLiteral("2026-03-10,2026-03-12"));

    // Again: the pieces are kept, the failing document fails again.
    const QStringList again = Generer({Facture, Avoir, FactureEnErreur});
    // The answers follow the order of the ids sent, which differs from the first call: the failing
    // document now comes last.
    EXPECT_EQ(again[0], QStringLiteral("existant|FV-0001|VT-26/0001|"));
    EXPECT_EQ(again[1], QStringLiteral("existant|AV-0001|VT-26/0002|"));
    EXPECT_TRUE(again[2].startsWith(QStringLiteral("erreur|FV-0002|")));

    // Posted documents leave the default list; the whole list shows their pieces.
    EXPECT_EQ(Documents(true), QStringList{QStringLiteral("FV-0002||Sans pièce")});
    // The expected order follows the dates of 10, 11 and 12 March. Sorted by number, AV-0001 would
    // come first.
    EXPECT_EQ(Documents(false), (QStringList{"FV-0001|VT-26/0001|Brouillon", "FV-0002||Sans pièce",
                                             "AV-0001|VT-26/0002|Brouillon"}));
    // The search text is found inside the client's name, "Client de passage", not in a document
    // number.
    EXPECT_EQ(Documents(false, QStringLiteral("passage")),
              QStringList{QStringLiteral("FV-0002||Sans pièce")});
}

// Two active models on the sales category: whichever posts the invoice first, the other finds
// that piece (batch, preview and save alike) and the invoice keeps one piece.
TEST_F(ComptaLotsSql, ADocumentWithTwoActiveModelsIsPostedOnce) {
    static constexpr const char *Second = "0190a1b2-0c05-7000-8000-000000000010";
    // The second model is copied from the first by INSERT ... SELECT, so both share the category,
    // the journal and the rules. Whatever differs later in the test therefore comes from which
    // model owns the piece.
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO comptapiecesmodel (id, libelle, catfact_id, codejournal_id, actif)"
                       " SELECT '%1', 'Ventes bis', catfact_id, codejournal_id, true"
                       " FROM comptapiecesmodel WHERE id = '%2';"
                       "INSERT INTO comptaecrituresmodel (codetmpieces_id, nordre, libelle, typeecriture,"
                       " source_compte, cpnumero, source_auxiliaire, sens, script)"
                       " SELECT '%1', nordre, libelle, typeecriture, source_compte, cpnumero,"
                       " source_auxiliaire, sens, script FROM comptaecrituresmodel"
                       " WHERE codetmpieces_id = '%2'")
            .arg(QLatin1String(Second), QLatin1String(Modele)));
    // The helper sends the first model, which makes it the owner of the piece for the rest of the
    // test.
    EXPECT_EQ(Generer({Facture}), QStringList{QStringLiteral("cree|FV-0001|VT-26/0001|")});

    // Kept as a list because its first two entries, the model and the period, are used again below
    // for a query without the document array.
    const QList<std::pair<QString, QString>> second = {
        {"m", QLatin1String(Second)}, {"p", QLatin1String(POuvert)}, {"d", Uuids({Facture, Avoir})}};
    // The query is written out since the shared helper always sends the first model. The invoice
    // answers with the piece it already has, while the credit note, still free, takes the next
    // number.
    EXPECT_EQ(
        Lignes(QStringLiteral("SELECT r->>'resultat', r->>'document', r->>'numero' FROM "
                              "public.compta_generer_brouillons(:m,:p,CAST(CAST(:d AS text) AS uuid[])) r"),
               second),
        (QStringList{"existant|FV-0001|VT-26/0001", "cree|AV-0001|VT-26/0002"}));
    // The second model's list of documents without a piece no longer offers either.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT numero, coalesce(piece_numero,'') FROM "
                                    "public.compta_documents_generation(:m,:p,'',true)"),
                     {second[0], second[1]}),
              QStringList{QStringLiteral("FV-0002|")});
    // The preview's save with the second model opens the first model's piece.
    const QList<std::pair<QString, QString>> doc = {
        {"d", QLatin1String(Facture)}, {"m", QLatin1String(Second)}, {"p", QLatin1String(POuvert)}};
    // The returned model id is the first model's although the second one was sent: the existing
    // piece is opened as it is, not taken over.
    EXPECT_EQ(
        Lignes(QStringLiteral("SELECT r->>'numero', r->>'modele_id' FROM public.compta_enregistrer_brouillon("
                              ":d,:m,:p,NULL,NULL,false,NULL) r"),
               doc),
        QStringList{QStringLiteral("VT-26/0001|") + QLatin1String(Modele)});
    // The preview does not raise an error here; the notice about the existing piece is part of its
    // JSON, which is searched as text.
    EXPECT_TRUE(Valeur(QStringLiteral("SELECT public.compta_preparer_brouillon('%1','%2',NULL)::jsonb::text")
                           .arg(QLatin1String(Facture), QLatin1String(Second)))
                    .contains(QStringLiteral("Ce document a déjà la pièce VT-26/0001")));
    // Regenerating through the second model rebuilds the piece with its own model's rules.
    const auto piece = Piece(QStringLiteral("VT-26/0001"));
    // The label "Autre" marks the second model's rules. The token was read just before, and this
    // statement changes rules, not the piece, so the token still fits.
    db->ExecuteDirect(
        QStringLiteral("UPDATE comptaecrituresmodel SET libelle = 'Autre' WHERE codetmpieces_id = '%1'")
            .arg(QLatin1String(Second)));
    // The regeneration needs the flag set to true and the piece's current token. The answer is
    // ignored because the effect is checked in the tables.
    Lignes(QStringLiteral("SELECT public.compta_enregistrer_brouillon(:d,:m,:p,NULL,NULL,true,:v)"),
           {doc[0], doc[1], doc[2], {"v", piece.second}});
    // No entry may carry the marker: had the rules of the model sent been used, the regenerated
    // lines would be labelled "Autre".
    EXPECT_EQ(Valeur(QStringLiteral(
                  "SELECT count(*) FROM comptaecritures e JOIN comptapieces p ON p.id = e.piece_id"
                  " WHERE p.numero = 'VT-26/0001' AND e.libelle = 'Autre'")),
              QStringLiteral("0"));
    // The regeneration must rebuild the same piece rather than add a second one for the invoice.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM comptapieces WHERE document_id = '%1'")
                         .arg(QLatin1String(Facture))),
              QStringLiteral("1"));
}

TEST_F(ComptaLotsSql, ADeletedDraftFreesItsDocumentAndItsNumberIsNotGivenAgain) {
    Generer({Facture});
    // A deletion is sent the id together with its token, so both are read back from the piece
    // first.
    const auto [id, version] = Piece(QStringLiteral("VT-26/0001"));
    EXPECT_EQ(Lot("compta_supprimer_brouillons", {{id, version}}),
              QStringList{QStringLiteral("supprimee|VT-26/0001|")});
    // The whole table is counted: the entries must go with their piece, and this test made no
    // other.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM comptaecritures")), QStringLiteral("0"));
    EXPECT_TRUE(Documents(true).contains(QStringLiteral("FV-0001||Sans pièce")));
    // The new draft takes 0002, not 0001. This differs from a document that fails during
    // generation, whose number is taken back and goes to the next draft.
    EXPECT_EQ(Generer({Facture}), QStringList{QStringLiteral("cree|FV-0001|VT-26/0002|")});
}

TEST_F(ComptaLotsSql, EachRefusedPieceIsKeptWithItsReasonAndTheOthersGoThrough) {
    Generer({Facture, Avoir});
    // The tokens are kept for the whole test. The refused validation below must leave the first
    // piece's token unchanged, since a later case relies on it.
    const auto a = Piece(QStringLiteral("VT-26/0001"));
    const auto b = Piece(QStringLiteral("VT-26/0002"));
    // A stale token among valid ones: one refusal, the other validated.
    const QStringList v = Lot("compta_valider_lot", {{a.first, a.second + QStringLiteral("9")}, b});
    ASSERT_EQ(v.size(), 2);
    // Adding a "9" to the token makes another one, for example "5" becomes "59", so the piece
    // counts as modified.
    EXPECT_TRUE(v[0].startsWith(QStringLiteral("refusee|VT-26/0001|La pièce VT-26/0001 a été modifiée")))
        << v[0].toStdString();
    EXPECT_EQ(v[1], QStringLiteral("validee|VT-26/0002|"));

    // The validated piece is never deleted, a stale token keeps a draft, a locked month too.
    const auto b2 = Piece(QStringLiteral("VT-26/0002"));
    // The lock is a date, or null for no lock. The expected text is compared as a beginning, which
    // leaves the end of long messages free.
    struct Cas {
        std::pair<QString, QString> piece;
        const char *verrou;
        const char *attendu;
    };
    // One cause per case: a validated piece with its current token, a draft with a wrong token,
    // the same draft with its right token in a locked month, and an id that no piece has. The
    // third case would be deleted without the lock, so it proves that the lock alone refuses it.
    for (const Cas &c : {Cas{b2, nullptr, "validee|VT-26/0002|La pièce VT-26/0002 est validée"},
                         Cas{{a.first, QStringLiteral("0")}, nullptr, "modifiee|VT-26/0001|"},
                         Cas{a, "2026-03-31", "verrouillee|VT-26/0001|Le mois du 10/03/2026 est verrouillé"},
                         Cas{{QStringLiteral("0190a1b2-0c05-7000-8000-00000000ffff"), QStringLiteral("1")},
                             nullptr,
                             "introuvable||"}}) {
        // The lock is written again for every case, so the NULL of the last one lifts the lock of
        // the case before it. The month locked up to 31 March contains the draft of 10 March.
        db->ExecuteDirect(
            QStringLiteral("UPDATE periodeclotures SET compta_verrou_mois = %1 WHERE id = '%2'")
                .arg(c.verrou ? u'\'' + QLatin1String(c.verrou) + u'\'' : QStringLiteral("NULL"),
                     QLatin1String(POuvert)));
        const QStringList r = Lot("compta_supprimer_brouillons", {c.piece});
        ASSERT_EQ(r.size(), 1);
        EXPECT_TRUE(r[0].startsWith(QString::fromUtf8(c.attendu))) << r[0].toStdString();
    }
    // Both pieces are still there after four refused deletions.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM comptapieces")), QStringLiteral("2"));

    // Tokens that do not pair with the pieces, and a group without the right, refuse the batch.
    EXPECT_THROW(
        Lignes(QStringLiteral("SELECT * FROM public.compta_valider_lot(NULL, '{%1}', '{}')").arg(a.first)),
        Exception);
    // From here on the group lacks the right. The draft sent below has its right token and its
    // month is unlocked, so the missing right is the one cause left.
    Acces(QStringLiteral(R"({"comptabilite.generer": false})"));
    try {
        Lot("compta_supprimer_brouillons", {a});
        // Reached when no exception came. A refused piece gives a row, but a missing right must
        // stop the whole batch with an error.
        ADD_FAILURE() << "deletion without the right accepted";
    } catch (const Exception &e) {
        EXPECT_EQ(MessageUtilisateur(e),
                  QStringLiteral("Suppression de brouillons non autorisée pour ce groupe."));
    }
}

TEST_F(ComptaLotsSql, ListsFilterByModelStatusDateAndText) {
    // Sets up one piece of each kind: a draft from the invoice, a validated piece from the credit
    // note and a manual entry dated in April on another journal.
    Generer({Facture, Avoir});
    const auto b = Piece(QStringLiteral("VT-26/0002"));
    Lot("compta_valider_lot", {b});
    Appeler(
        QStringLiteral("SELECT public.compta_enregistrer_saisie(NULL,:p,NULL,:j,'2026-04-02','Loyer avril',"
                       ":l::jsonb,NULL)"),
        {{"p", QLatin1String(POuvert)}, {"j", QLatin1String(JOd)}, {"l", LignesLoyer()}});
    // Stands for "no filter" in both queries, which turn it into NULL.
    const QString tous = QStringLiteral("00000000-0000-0000-0000-000000000000");

    struct Cas {
        QString modele, statut, recherche;
        QStringList attendu;
    };
    const QString m = QLatin1String(Modele);
    // The expected order runs from the latest date, 2 April, back to 10 March. "ALPHA" must find
    // the client "SARL Alpha Négoce" whatever the case, and "loyer" the label "Loyer avril" of the
    // manual entry. The credit note shows 238.00 because its negative total was inverted.
    for (const Cas &c : {
             Cas{tous,
                 {},
                 {},
                 {"OD-26/00001|brouillon|OD|Saisie manuelle|100.00", "VT-26/0002|validee|VT|AV-0001|238.00",
                  "VT-26/0001|brouillon|VT|FV-0001|1050.00"}},
             Cas{m,
                 {},
                 {},
                 {"VT-26/0002|validee|VT|AV-0001|238.00", "VT-26/0001|brouillon|VT|FV-0001|1050.00"}},
             Cas{tous,
                 QStringLiteral("brouillon"),
                 {},
                 {"OD-26/00001|brouillon|OD|Saisie manuelle|100.00",
                  "VT-26/0001|brouillon|VT|FV-0001|1050.00"}},
             Cas{tous,
                 {},
                 QStringLiteral("ALPHA"),
                 {"VT-26/0002|validee|VT|AV-0001|238.00", "VT-26/0001|brouillon|VT|FV-0001|1050.00"}},
             Cas{tous, {}, QStringLiteral("loyer"), {"OD-26/00001|brouillon|OD|Saisie manuelle|100.00"}},
         })
        EXPECT_EQ(Pieces(c.modele, c.statut, c.recherche), c.attendu) << c.recherche.toStdString();

    // The drafts waiting for validation, oldest first, up to a date, by journal.
    const QString sql = QStringLiteral(
        "SELECT numero, journal, document, tiers, montant FROM public.compta_brouillons_validation(:p,"
        "NULLIF(:j::uuid,'00000000-0000-0000-0000-000000000000'::uuid),NULL,CAST(NULLIF(:d::text,'') AS "
        "date),:r)");
    // An empty date becomes NULL in the statement and sets no limit; the all-zero journal does the
    // same for the journal.
    auto brouillons = [&](const QString &AJournal, const QString &ADate, const QString &ARecherche = {}) {
        return Lignes(sql, {{"p", QLatin1String(POuvert)}, {"j", AJournal}, {"d", ADate}, {"r", ARecherche}});
    };
    // The validated credit note is absent, and the order is the reverse of the pieces list. A
    // manual entry shows its label in the third party's column. Comparing standard strings lets a
    // failure print as readable text.
    EXPECT_EQ(brouillons(tous, {}).join(u'\n').toStdString(),
              QStringList({"VT-26/0001|VT|FV-0001|SARL Alpha Négoce|1050",
                           "OD-26/00001|OD|Saisie manuelle|Loyer avril|100"})
                  .join(u'\n')
                  .toStdString());
    // The limit of 31 March keeps the invoice of 10 March and drops the entry of 2 April.
    EXPECT_EQ(brouillons(tous, QStringLiteral("2026-03-31")),
              QStringList{QStringLiteral("VT-26/0001|VT|FV-0001|SARL Alpha Négoce|1050")});
    EXPECT_EQ(brouillons(QLatin1String(JOd), {}),
              QStringList{QStringLiteral("OD-26/00001|OD|Saisie manuelle|Loyer avril|100")});
    EXPECT_EQ(brouillons(tous, {}, QStringLiteral("loyer")).size(), 1);
}

} // namespace
