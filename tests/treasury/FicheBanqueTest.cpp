// The treasury document editor against a real dossier, offscreen: which frame a document opens
// in, the layout category of transfers, the encashment rules and their one store, and the
// transfer between two accounts: what a save writes, its number, its link, its version checks,
// its deletion and its recovery copy.

#include "treasury/FicheBanque.h"
#include "treasury/FicheBanqueTransfert.h"

#include "data/KvCoreTypes.h"
#include "data/KvDocVersion.h"
#include "data/KvPgDataSet.h"
#include "framework/documents/ModuleFacture.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/JsonFull.h"
#include "platform/dataset/DataSet.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "tests/treasury/TresorerieFixture.h"

using namespace tresorerie_essai;

namespace {

// Runs AProc as the program does, the frame's change handlers held back.
void SansEvenement(TFrBaseFiche *AFrame, const std::function<void()> &AProc) {
    // The flag ends at false whatever it was before, so one call must not be nested in another:
    // the inner one would let the handlers run again before the outer block is done.
    AFrame->SetflgDataChg(true);
    AProc();
    AFrame->SetflgDataChg(false);
}

// The tests act on the frame or its datasets, then mostly read the result back through SQL, so
// they check what reached the database and not what the frame holds in memory.
class FicheBanque : public TresorerieFixture {
protected:
    // Opens the treasury window as the document registry does.
    TFrKvFicheBanque *Ouvrir(const TGUID &cat, const TGUID &doc = TGUID(), const TGUID &catDest = TGUID(),
                             const TGUID &codeDest = TGUID()) {
        // An empty doc asks for a new document, and a catDest with no doc asks for a new transfer
        // from cat to catDest.
        TBanqueInfoParams p;
        p.ChangeCat(cat);
        p.SetId(doc);
        p.SetCodePeriode(periode);
        p.Setmag(G(Magasin1));
        p.SetCatFactDest(catDest);
        p.SetCodeDest(codeDest);
        auto *w =
            TFoBase::Create<TFoKvFicheBanque>(nullptr, &p, false, InfoParamsClassOf<TBanqueInfoParams>());
        fenetres << w;
        // Work that the opening has posted to the event queue runs here, before the frame is
        // handed to the test.
        QCoreApplication::processEvents();
        // The cast gives null when the window holds another kind of frame. Tests that need the
        // transfer frame cast once more and assert on the result before using it.
        return dynamic_cast<TFrKvFicheBanque *>(static_cast<TfoCustomDocument *>(w)->DocFrame());
    }
    // Opens a transfer from A to B that is filled in but not saved. Null means that another frame
    // was opened, so callers assert on it first.
    TFrKvFicheBanqueTransfert *NouveauTransfert(double montant) {
        auto *f = dynamic_cast<TFrKvFicheBanqueTransfert *>(Ouvrir(G(OperA), TGUID(), G(OperB)));
        if (!f)
            return nullptr;
        // The dataset of a new document may already be inserting or editing; Edit is called just
        // when it is still browsing.
        TDataSet *e = f->ModFact()->Facture();
        if (e->State() == dsBrowse)
            e->Edit();
        e->FieldByName(QStringLiteral("MONTANTPAYE"))->SetAsFloat(montant);
        e->FieldByName(QStringLiteral("DESIGNATION"))->SetAsString(QStringLiteral("Versement"));
        // The fields were written by code and not typed, so the user's change is marked by hand
        // before the save.
        f->SetModifiedByUser(true);
        return f;
    }
    // Counts the live links of the whole database, so an expected count of 1 holds just where the
    // test has made a single transfer.
    int Liens() {
        return Texte(QStringLiteral("select count(*) from lienfact where datesuppression is null")).toInt();
    }
    double Montant(const char *champ, const TGUID &id) {
        return Texte(QStringLiteral("select %1::float8::text from facture where id = :id")
                         .arg(QLatin1String(champ)),
                     id)
            .toDouble();
    }
    // The value comes back as PostgreSQL writes it: true or false for a boolean, lower case
    // without braces for a uuid. Expected values must be put in that form.
    QString Champ(const char *champ, const TGUID &id) {
        return Texte(QStringLiteral("select %1::text from facture where id = :id").arg(QLatin1String(champ)),
                     id);
    }
};

} // namespace

// ---- which frame, and on which side

TEST_F(FicheBanque, ATransferOpensOnItsSenderWhicheverSideIsAskedFor) {
    const auto [exp, des] = Transfert(OperA, OperB, 1000);
    const TGUID plain = Document(OperA, 18, 0, 50);
    // The first columns are what is asked for; those ending in Apres, with codeExp and codeDest,
    // are what the parameters must hold after the call.
    struct Cas {
        const char *nom;
        TGUID id, catDest;
        bool transfert;
        TGUID idApres, codeExp, codeDest, catApres, catDestApres;
    };
    const Cas cas[] = {
        {"no document", TGUID(), TGUID(), false, TGUID(), TGUID(), TGUID(), G(OperA), TGUID()},
        {"plain operation", plain, TGUID(), false, plain, TGUID(), TGUID(), G(OperA), TGUID()},
        {"receiver turned to its sender", des, TGUID(), true, exp, exp, des, G(OperA), G(OperB)},
        {"sender", exp, TGUID(), true, exp, exp, des, G(OperA), G(OperB)},
        {"new transfer", TGUID(), G(OperB), true, TGUID(), TGUID(), TGUID(), G(OperA), G(OperB)},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        TBanqueInfoParams p;
        // The receiver is asked for under its own category B, the other rows under A. In that row
        // the id goes from des to exp, the category from B to A, and B becomes the destination
        // category.
        p.ChangeCat(c.id == des ? G(OperB) : G(OperA));
        p.SetId(c.id);
        p.SetCatFactDest(c.catDest);
        // The call both answers whether the transfer frame is needed and rewrites p in place, so
        // the checks below read the changed parameters.
        EXPECT_EQ(PreparerCadreBanque(p), c.transfert);
        EXPECT_EQ(p.Id(), c.idApres);
        EXPECT_EQ(p.CodeExp(), c.codeExp);
        EXPECT_EQ(p.CodeDest(), c.codeDest);
        EXPECT_EQ(p.CodeCat(), c.catApres) << "the category follows the sender, with its rights";
        EXPECT_EQ(p.CatFactDest(), c.catDestApres);
    }

    // The same turn from receiver to sender, this time through the real window: it is opened on
    // des under B and must end up on exp.
    TFrKvFicheBanque *f = Ouvrir(G(OperB), des);
    auto *t = dynamic_cast<TFrKvFicheBanqueTransfert *>(f);
    ASSERT_NE(t, nullptr) << "the receiving side opens the transfer frame";
    EXPECT_EQ(t->InfoParams()->Id(), exp);
    EXPECT_EQ(t->NomBanque()->Text(), QStringLiteral("Caisse"));
    EXPECT_EQ(t->TresorInfoDes()->CodeTresor(), G(CompteB)) << "B is shown as the receiver";
    // The exact class name is compared because a transfer frame is also a TFrKvFicheBanque, so a
    // cast would accept either.
    EXPECT_EQ(QString::fromLatin1(Ouvrir(G(OperA), plain)->metaObject()->className()),
              QStringLiteral("TFrKvFicheBanque"));
}

TEST_F(FicheBanque, ATransferKeepsItsLayoutApartFromThePlainOperationsOfItsCategory) {
    TBanqueInfoParams p;
    p.ChangeCat(G(OperA));
    const TGUID plain = CategorieDispositionBanque(p);
    EXPECT_EQ(plain, G(OperA));
    p.SetCatFactDest(G(OperB));
    TGUID attendu = G(OperA);
    // Flipping the lowest bit of D1 is sure to give another key: a D1 ending in 4 then ends in 5,
    // and one ending in 5 ends in 4. The other fields of the GUID stay as they are.
    attendu.D1 ^= 1u;
    EXPECT_EQ(CategorieDispositionBanque(p), attendu);
}

// ---- encashment

TEST_F(FicheBanque, TheEncashmentGroupShowsOnlyForAnAccountThatTracksIt) {
    // mid(1, 36) drops the braces around the GUID text and keeps its 36 characters.
    Exec(QStringLiteral("update tresorerie set flgesc = true where id = '%1'")
             .arg(QLatin1String(CompteB).mid(1, 36)));
    EXPECT_TRUE(Ouvrir(G(OperB))->grpEncaissement()->Visible()) << "a bank that tracks encashment";
    EXPECT_FALSE(Ouvrir(G(OperA))->grpEncaissement()->Visible()) << "a cash box, even with the flag";
    // No where clause, so both accounts lose the flag. The next check opens a new window, which
    // reads the account after this change.
    Exec(QStringLiteral("update tresorerie set flgesc = false"));
    EXPECT_FALSE(Ouvrir(G(OperB))->grpEncaissement()->Visible()) << "a bank without the flag";
}

// Each case posts a starting state, makes one change with the handlers held back, calls the
// matching handler by hand, then reads the two fields. The check box and the date must end up
// agreeing: checked with a date, or unchecked without one.
TEST_F(FicheBanque, EncashmentRules) {
    const TDateTime maintenant = DateTime::FromQDateTime(QDateTime(QDate(2026, 5, 4), QTime(10, 30)));
    const TDateTime ancienne = DateTime::FromQDateTime(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
    struct Cas {
        const char *nom;
        bool cocheAvant;
        TDateTime dateAvant; // 0: none
        int action;          // 0 check, 1 uncheck, 2 clear the date, 3 set the date
        bool cocheApres;
        TDateTime dateApres;
    };
    const Cas cas[] = {
        {"checking stamps now", false, 0, 0, true, maintenant},
        {"checking keeps an existing date", false, ancienne, 0, true, ancienne},
        {"unchecking clears the date", true, ancienne, 1, false, 0},
        {"clearing the date unchecks", true, ancienne, 2, false, 0},
        {"setting a date checks", false, 0, 3, true, ancienne},
    };
    TFrKvFicheBanque *f = Ouvrir(G(OperB), Document(OperB, 18, 10, 0));
    // The frame's clock is replaced by a fixed time, so the stamp of the first case can be
    // compared with 2026-05-04 10:30.
    f->Maintenant = [maintenant] { return maintenant; };
    TDataSet *e = f->ModFact()->Facture();
    TField *coche = e->FieldByName(QStringLiteral("CHQESCOMPTE"));
    TField *date = e->FieldByName(QStringLiteral("DATEESC"));
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // With the handlers running, writing the check box or the date could already change the
        // other one, and the case would not start from the state it names.
        SansEvenement(f, [&] {
            if (e->State() == dsBrowse)
                e->Edit();
            coche->SetAsBoolean(c.cocheAvant);
            if (c.dateAvant > 0)
                date->SetAsDateTime(c.dateAvant);
            else
                date->Clear();
            e->Post();
        });
        switch (c.action) {
        case 0:
        case 1:
            // The box changes while the handlers are held back, so the rule is applied by the
            // explicit call that follows and not by the change itself.
            SansEvenement(f, [&] { f->ChqEscompte()->setChecked(c.action == 0); });
            f->ChqEscomptePropertiesEditValueChanged(f->ChqEscompte());
            break;
        default:
            // Here the field is written rather than the control, and the date handler is then
            // called to bring the check box into line.
            SansEvenement(f, [&] {
                e->Edit();
                if (c.action == 3)
                    date->SetAsDateTime(ancienne);
                else
                    date->Clear();
            });
            f->DateEscPropertiesEditValueChanged(f->DateEsc());
        }
        EXPECT_EQ(coche->AsBoolean(), c.cocheApres);
        // A TDateTime counts days, so the tolerance of 1e-6 is about 0.09 second, enough to absorb
        // rounding in storage.
        if (c.dateApres > 0)
            EXPECT_NEAR(date->AsDateTime(), c.dateApres, 1e-6);
        else
            EXPECT_TRUE(date->IsNull());
    }
}

TEST_F(FicheBanque, TheHeaderAndTheMovementsGridShareOneEncashmentStore) {
    // No editor is opened in this test. Both updates are plain SQL, so the two tables must stay in
    // step without the frame's help, in both directions.
    const TGUID doc = Document(OperB, 18, 10, 0);
    Exec(QStringLiteral("update facture set chqescompte = true, dateesc = '2026-05-04 10:30' where id = '%1'")
             .arg(GUIDToString(doc).mid(1, 36)));
    EXPECT_EQ(
        Texte(QStringLiteral("select chqescompte::text || ' ' || dateesc::date::text from facture_echeancier "
                             "where facture_id = :id"),
              doc),
        QStringLiteral("true 2026-05-04"))
        << "the header writes the encashment row";
    Exec(QStringLiteral(
             "update facture_echeancier set chqescompte = false, dateesc = null where facture_id = '%1'")
             .arg(GUIDToString(doc).mid(1, 36)));
    EXPECT_EQ(Champ("chqescompte", doc), QStringLiteral("false")) << "the row writes the header back";
    EXPECT_TRUE(Champ("dateesc", doc).isEmpty());
}

// ---- the transfer

TEST_F(FicheBanque, ATransferOfOneThousandWritesBothSidesAndOneLink) {
    TFrKvFicheBanqueTransfert *f = NouveauTransfert(1000);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->NewDoc());
    // The sender moves to the other store and no store is chosen for the receiver.
    SansEvenement(f, [&] {
        // The window was opened on Magasin1, so finding Magasin2 on the receiver later shows that
        // the store was taken from the sender as it stood at the save.
        SetDataSetGuidField(f->ModFact()->Facture(), QStringLiteral("mag_id"), G(Magasin2));
        // An index of -1 leaves the list with no selection.
        f->MagasinDes()->setCurrentIndex(-1);
    });
    EXPECT_FALSE(f->NumfactDesApercu().isEmpty()) << "the receiver shows a preview number";
    ASSERT_TRUE(f->SauverFiche());
    // Both ids are read after the save because a new transfer has none before it; the save puts
    // them in the parameters.
    const TGUID exp = f->InfoParams()->Id();
    const TGUID des = f->InfoParams()->CodeDest();
    ASSERT_FALSE(exp.IsEmpty());
    ASSERT_FALSE(des.IsEmpty());
    // The same amount sits in a different column on each side: 1000 in montantpaye for the sender,
    // 1000 in ttc for the receiver, whose montantpaye stays at 0.
    EXPECT_DOUBLE_EQ(Montant("montantpaye", exp), 1000.00);
    EXPECT_DOUBLE_EQ(Montant("ttc", des), 1000.00);
    EXPECT_DOUBLE_EQ(Montant("montantpaye", des), 0.00);
    EXPECT_EQ(Champ("datefact", des), Champ("datefact", exp));
    EXPECT_EQ(Champ("codecat_id", des), GUIDToString(G(OperB)).mid(1, 36).toLower());
    EXPECT_EQ(Champ("mag_id", des), GUIDToString(G(Magasin2)).mid(1, 36).toLower())
        << "no store chosen: the sender's";
    EXPECT_EQ(Champ("cpnumero", des), QStringLiteral("512000"));
    EXPECT_EQ(Liens(), 1);
    EXPECT_EQ(Texte(QStringLiteral("select grpos from lienfactmvt where codefact_id = :id"), exp),
              QStringLiteral("L"))
        << "the sender stands on the sending side of its group";
    // The save turns the frame into the editor of a stored transfer, with the receiver's version
    // in hand for the next save to check against.
    EXPECT_FALSE(f->NewDoc());
    EXPECT_FALSE(f->VersionDest().isEmpty());

    // A second save updates both rows and writes no second link.
    TDataSet *e = f->ModFact()->Facture();
    e->Edit();
    e->FieldByName(QStringLiteral("MONTANTPAYE"))->SetAsFloat(1500);
    f->SetModifiedByUser(true);
    ASSERT_TRUE(f->SauverFiche());
    EXPECT_EQ(Liens(), 1);
    EXPECT_DOUBLE_EQ(Montant("ttc", des), 1500.00);
}

TEST_F(FicheBanque, TheReceiverNumberIsDrawnAtSaveUnlessTheUserTypedOne) {
    struct Cas {
        const char *nom;
        bool autreDocument; // another document takes the preview meanwhile
        const char *saisi;  // a number typed by the user, or none
        bool egalApercu;    // the saved number equals the preview
    };
    // A free preview is saved as it is; one taken by another document gives way to a new number; a
    // typed number is saved as typed, whatever became of the preview.
    const Cas cas[] = {
        {"preview kept, still free", false, nullptr, true},
        {"preview kept, taken meanwhile", true, nullptr, false},
        {"typed number", true, "B-MAIN-7", false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Each case starts with no documents or links, so whether the preview is free depends on
        // that case alone. Links go first, as they refer to documents.
        Exec(QStringLiteral("delete from lienfact; delete from facture"));
        TFrKvFicheBanqueTransfert *f = NouveauTransfert(200);
        ASSERT_NE(f, nullptr);
        const QString apercu = f->NumfactDesApercu();
        if (c.autreDocument) {
            // The byte array made by toUtf8 lives until the end of this statement, so its pointer
            // is good for the call and must not be kept.
            const TGUID autre = Document(OperB, 18, 5, 0, 0, apercu.toUtf8().constData());
            Exec(QStringLiteral("update facture set numfactcompteur = 1 where id = '%1'")
                     .arg(GUIDToString(autre).mid(1, 36)));
        }
        if (c.saisi) {
            f->FactureDes()->Edit();
            f->FactureDes()->FieldByName(QStringLiteral("numfact"))->SetAsString(QString::fromUtf8(c.saisi));
        }
        ASSERT_TRUE(f->SauverFiche());
        const QString numero = Champ("numfact", f->InfoParams()->CodeDest());
        EXPECT_EQ(numero == apercu, c.egalApercu) << numero.toStdString() << " / " << apercu.toStdString();
        if (c.saisi) {
            EXPECT_EQ(numero, QString::fromUtf8(c.saisi));
        }
    }
}

TEST_F(FicheBanque, AVersionConflictOnTheReceiverRollsBothSidesBack) {
    const auto [exp, des] = Transfert(OperA, OperB, 300);
    auto *f = dynamic_cast<TFrKvFicheBanqueTransfert *>(Ouvrir(G(OperA), exp));
    ASSERT_NE(f, nullptr);
    // The change must come after the window has loaded the receiver. Made earlier, it would be
    // part of the version the frame holds, and the save would find no conflict.
    Exec(QStringLiteral("update facture set designation = 'ailleurs' where id = '%1'")
             .arg(GUIDToString(des).mid(1, 36)));
    TDataSet *e = f->ModFact()->Facture();
    e->Edit();
    e->FieldByName(QStringLiteral("MONTANTPAYE"))->SetAsFloat(999);
    f->SetModifiedByUser(true);
    EXPECT_THROW(f->SauverFiche(), EDocVersionConflict);
    // The sender itself had no conflict, yet its 999 must not remain: both rows still read 300.
    EXPECT_DOUBLE_EQ(Montant("montantpaye", exp), 300.00);
    EXPECT_DOUBLE_EQ(Montant("ttc", des), 300.00);
}

TEST_F(FicheBanque, DeletingATransfer) {
    struct Cas {
        const char *nom;
        bool droit;
        QList<TPromptResult> reponses;
        bool supprime;
        QString message; // the error shown, if any
    };
    const Cas cas[] = {
        {"without the delete right",
         false,
         {},
         false,
         QStringLiteral("Vous n'avez pas l'autorisation de supprimer la fiche")},
        {"answered No", true, {TPromptResult::No}, false, QString()},
        {"confirmed", true, {TPromptResult::Yes}, true, QString()},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        // Every case has its own transfer, and those of the first two cases stay alive. The counts
        // below are therefore limited to these ids instead of using Liens.
        const auto [exp, des] = Transfert(OperA, OperB, 300);
        // The rights are shared by all the cases, so they are reset, then set for this one before
        // the window opens.
        group->entries.clear();
        if (!c.droit) {
            TAccessCompe sansSuppression = FullAccessCompe();
            sansSuppression.Attrib = 3;
            group->entries[GuidToText(G(OperA))] = sansSuppression;
        }
        auto *f = dynamic_cast<TFrKvFicheBanqueTransfert *>(Ouvrir(G(OperA), exp));
        ASSERT_NE(f, nullptr);
        TScriptedPrompts script(c.reponses);
        EXPECT_EQ(f->SupprimerFiche(), c.supprime);
        if (!c.message.isEmpty()) {
            // The error message counts as a prompt too, so a single entry means that no
            // confirmation was asked for.
            ASSERT_EQ(script.Asked().size(), 1);
            EXPECT_EQ(script.Asked().first().Text, c.message) << "and nothing is asked";
        }
        const QString vivants =
            QStringLiteral(
                "select count(*) from facture where datesuppression is null and id in ('%1', '%2')")
                .arg(GUIDToString(exp).mid(1, 36), GUIDToString(des).mid(1, 36));
        // Deletion sets datesuppression and keeps the rows, so the live ones are counted: 2
        // before, 0 after. A count of 1 would mean that half a transfer was deleted.
        EXPECT_EQ(Texte(vivants).toInt(), c.supprime ? 0 : 2);
        EXPECT_EQ(Texte(QStringLiteral("select count(*) from lienfact where datesuppression is null and "
                                       "codefactcolle_id = :id"),
                        des)
                      .toInt(),
                  c.supprime ? 0 : 1);
    }
}

TEST_F(FicheBanque, DeletingATransferWhoseReceiverChangedElsewhereDeletesNothing) {
    const auto [exp, des] = Transfert(OperA, OperB, 300);
    auto *f = dynamic_cast<TFrKvFicheBanqueTransfert *>(Ouvrir(G(OperA), exp));
    ASSERT_NE(f, nullptr);
    // Changed behind the open window, so the version it holds for the receiver is out of date when
    // the deletion is confirmed.
    Exec(QStringLiteral("update facture set designation = 'ailleurs' where id = '%1'")
             .arg(GUIDToString(des).mid(1, 36)));
    TScriptedPrompts script({TPromptResult::Yes});
    EXPECT_FALSE(f->SupprimerFiche());
    // The first prompt is the confirmation, answered Yes; the second is the refusal. Just the
    // start of its text is compared, since the reason follows it.
    ASSERT_EQ(script.Asked().size(), 2);
    EXPECT_TRUE(
        script.Asked().at(1).Text.startsWith(QStringLiteral("Ce transfert ne peut être supprimé : \r")));
    EXPECT_TRUE(Champ("datesuppression", exp).isEmpty());
    EXPECT_TRUE(Champ("datesuppression", des).isEmpty());
    EXPECT_EQ(Liens(), 1);
}

TEST_F(FicheBanque, TheRecoveryCopyCarriesTheReceiverAndRefusesACopyWithoutIt) {
    TFrKvFicheBanqueTransfert *f = NouveauTransfert(750);
    ASSERT_NE(f, nullptr);
    f->FactureDes()->Edit();
    f->FactureDes()
        ->FieldByName(QStringLiteral("DESIGNATION"))
        ->SetAsString(QStringLiteral("Reçu en banque"));
    TJsonValue sections = TJsonValue::object();
    f->EcrireSaisie(sections);
    ASSERT_TRUE(sections.contains("factureDest"));
    EXPECT_EQ(Json::FromStd(sections["numfactDestApercu"].get<std::string>()), f->NumfactDesApercu());
    EXPECT_FALSE(sections["factureDest"].contains("id")) << "keys stay out of the copy";

    // The field is emptied first, so the text found after LireSaisie can come from nowhere but the
    // copy.
    f->FactureDes()->FieldByName(QStringLiteral("DESIGNATION"))->SetAsString(QString());
    f->LireSaisie(sections);
    EXPECT_EQ(f->FactureDes()->FieldByName(QStringLiteral("DESIGNATION"))->AsString(),
              QStringLiteral("Reçu en banque"));

    sections.erase("factureDest");
    // The exception is caught by hand because its message is checked too; ADD_FAILURE is reached
    // just when LireSaisie accepts the incomplete copy.
    try {
        f->LireSaisie(sections);
        ADD_FAILURE() << "a copy without the receiver is refused";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Section de récupération manquante : factureDest"));
    }
}
