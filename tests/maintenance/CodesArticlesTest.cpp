// A live article code is unique within its kind: a new article, a change of code and an article
// taken out of the bin are each refused onto a live article's code, by the dossier itself.
#include "data/KvPgDataBase.h"
#include "data/KvPgErreurUtilisateur.h"
#include "platform/Exception.h"
#include "tests/support/PgDossierTest.h"

#include <gtest/gtest.h>

namespace {

class CodesArticles : public PgDossierTest {};

TEST_F(CodesArticles, ALiveCodeIsRefusedWithinItsKindWhateverTheWay) {
    db->ExecuteDirect(
        QStringLiteral("INSERT INTO article (id, codearticle, designation, typex) VALUES"
                       " ('0190c0de-0000-7000-8000-000000000001', 'IMP001', 'Premier', 1),"
                       " ('0190c0de-0000-7000-8000-000000000002', 'IMP002', 'Second', 1);"
                       "INSERT INTO article (id, codearticle, designation, typex, datesuppression) VALUES"
                       " ('0190c0de-0000-7000-8000-000000000003', 'IMP001', 'Effacé', 1, now())"));
    const QString refus = QStringLiteral("Le code article « IMP001 » existe déjà.");
    const struct {
        const char *nom;
        const char *sql;
        bool refuse;
    } cas[] = {
        {"a new article of the same kind",
         "INSERT INTO article (codearticle, designation, typex) VALUES ('IMP001', 'Doublon', 1)", true},
        {"a change of code", "UPDATE article SET codearticle = 'IMP001' WHERE codearticle = 'IMP002'", true},
        {"an article taken out of the bin",
         "UPDATE article SET datesuppression = NULL WHERE id = '0190c0de-0000-7000-8000-000000000003'", true},
        {"another kind",
         "INSERT INTO article (codearticle, designation, typex) VALUES ('IMP001', 'Service', 2)", false},
        {"a deleted article",
         "INSERT INTO article (codearticle, designation, typex, datesuppression) VALUES "
         "('IMP001', 'Ancien', 1, now())",
         false},
        {"no code", "INSERT INTO article (codearticle, designation, typex) VALUES ('', 'Sans code', 1)",
         false},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        db->BeginTransaction();
        try {
            db->ExecuteDirect(QString::fromLatin1(c.sql));
            EXPECT_FALSE(c.refuse) << "accepted";
        } catch (const EKvPostgreSQLError &e) {
            EXPECT_TRUE(c.refuse) << e.Message().toStdString();
            EXPECT_EQ(MessageUtilisateur(e), refus);
        }
        db->RollBackTransaction();
    }
}

// Two workstations typing the same code at once both pass the check before either commits: the
// unique index refuses the second at its commit.
TEST_F(CodesArticles, TwoWorkstationsCannotBothInsertOneCode) {
    auto autre = Connect();
    db->BeginTransaction();
    db->ExecuteDirect(QStringLiteral("INSERT INTO article (codearticle, designation, typex) VALUES "
                                     "('SIM01', 'Poste 1', 1)"));
    autre->ExecuteDirect(QStringLiteral("SET lock_timeout = '300ms'"));
    // The second insert waits on the first one's row of the index, then gives up.
    EXPECT_THROW(autre->ExecuteDirect(QStringLiteral("INSERT INTO article (codearticle, designation, typex) "
                                                     "VALUES ('SIM01', 'Poste 2', 1)")),
                 EKvPostgreSQLError);
    db->EndTransaction();
    try {
        autre->ExecuteDirect(QStringLiteral("INSERT INTO article (codearticle, designation, typex) VALUES "
                                            "('SIM01', 'Poste 2', 1)"));
        ADD_FAILURE() << "a second live SIM01";
    } catch (const EKvPostgreSQLError &e) {
        EXPECT_EQ(MessageUtilisateur(e), QStringLiteral("Le code article « SIM01 » existe déjà."));
    }
}

} // namespace
