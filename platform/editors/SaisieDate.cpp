/*
 * Lets a QDateTimeEdit take a date typed freely. An event filter gathers the keys in its own
 * buffer, shows them in the editor's line and reads them as a whole when the user confirms, leaves
 * or steps the value. SaisieDate::Lire parses the text against the display format without touching
 * a widget; the filter then checks the limits and either sets the date or warns and shows the
 * former one. The filter is a named child of the editor, so Equiper must come before Borner, which
 * does nothing on an editor without one.
 */
#include "platform/editors/SaisieDate.h"

#include "platform/prompts/Prompts.h"

#include <QtCore/QEvent>
#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSignalBlocker>
#include <QtCore/QVariant>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QLineEdit>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// A section of a display format: its letter (d, M, y, H, m, s; 0 for a literal) and its width in
// the format ("dd" 2, "yyyy" 4).
struct TSection {
    QChar Lettre;
    int Largeur = 0;
};

// Cuts the format into runs of one letter, in order, dropping literals and folding h into H.
// "dd/MM/yyyy HH:mm" gives d2, M2, y4, H2, m2.
std::vector<TSection> Sections(const QString &AFormat) {
    std::vector<TSection> out;
    for (int i = 0; i < AFormat.size();) {
        const QChar c = AFormat.at(i);
        if (c == QLatin1Char('\'')) { // quoted literal
            const int fin = AFormat.indexOf(QLatin1Char('\''), i + 1);
            // A quote that is never closed makes the rest of the format a literal.
            i = fin < 0 ? int(AFormat.size()) : fin + 1;
            continue;
        }
        int j = i;
        while (j < AFormat.size() && AFormat.at(j) == c)
            ++j;
        QChar lettre = c;
        if (c == QLatin1Char('h'))
            lettre = QLatin1Char('H');
        if (QStringLiteral("dMyHms").contains(lettre))
            out.push_back({lettre, j - i});
        i = j;
    }
    return out;
}

bool EstDate(QChar c) {
    return c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y');
}

// Groups of digits: split by the separators, or cut two by two when the text is digits alone
// (the last section taking what is left).
bool Groupes(const QString &ATexte, const QString &ASeparateurs, const std::vector<QChar> &AOrdre,
             std::vector<QString> &AGroupes) {
    AGroupes.clear();
    // Empty text succeeds with no group, so callers have to test for emptiness themselves.
    if (ATexte.isEmpty())
        return true;
    bool separe = false;
    for (QChar c : ATexte)
        if (ASeparateurs.contains(c))
            separe = true;
        else if (!c.isDigit())
            return false;
    if (separe) {
        QString groupe;
        for (QChar c : ATexte) {
            if (ASeparateurs.contains(c)) {
                // A leading or doubled separator is refused, while a trailing one is accepted:
                // "12/" gives the single group "12".
                if (groupe.isEmpty())
                    return false;
                AGroupes.push_back(groupe);
                groupe.clear();
            } else
                groupe += c;
        }
        if (!groupe.isEmpty())
            AGroupes.push_back(groupe);
    } else {
        int at = 0;
        // In the order d, M, y, "31122027" is cut into 31, 12, 2027 and "311227" into 31, 12, 27.
        // A year that is not last takes four digits.
        for (size_t k = 0; k < AOrdre.size() && at < ATexte.size(); ++k) {
            const bool dernier = k + 1 == AOrdre.size();
            const int largeur = dernier ? int(ATexte.size()) - at : (AOrdre[k] == QLatin1Char('y') ? 4 : 2);
            AGroupes.push_back(ATexte.mid(at, largeur));
            at += largeur;
        }
        if (at < ATexte.size())
            return false;
    }
    // Fewer groups than sections is allowed; the caller fills in what was not typed.
    return AGroupes.size() <= AOrdre.size();
}

// Keeps the date sections alone, joined by slashes whatever the format uses: "dd.MM.yyyy HH:mm"
// gives "dd/MM/yyyy". The messages show dates this way.
QString PartieDate(const QString &AFormat) {
    QString out;
    for (const TSection &s : Sections(AFormat))
        if (EstDate(s.Lettre)) {
            if (!out.isEmpty())
                out += QLatin1Char('/');
            out += QString(s.Largeur, s.Lettre);
        }
    return out;
}

// The editor's typing: an event filter on the editor (keys, leaving it) and on its calendar.
class TFiltreSaisie : public QObject {
public:
    // The editor is the parent, so the filter is destroyed along with it.
    TFiltreSaisie(QDateTimeEdit *AEditeur, std::function<void()> AAvantCalendrier)
        : QObject(AEditeur), FEditeur(AEditeur), FAvantCalendrier(std::move(AAvantCalendrier)) {
        setObjectName(QStringLiteral("velmorSaisieDate"));
        AEditeur->installEventFilter(this);
    }

    bool EnCours() const { return FEnCours; }

    // These bounds stay apart from the editor's own range, whose minimum may stand for the empty
    // date. An invalid date leaves its side open.
    void Borner(const QDate &AMin, const QDate &AMax) {
        FBorneMin = AMin;
        FBorneMax = AMax;
    }

    // Ends the typing. True means that nothing was pending or that the entry was taken; false
    // means that it was refused and the former value is back.
    bool Appliquer() {
        if (!FEnCours)
            return true;
        // The pending state is cleared before any warning can show: a dialog may take the focus,
        // and the FocusOut that follows calls this method again and must find nothing left to
        // read.
        FEnCours = false;
        const QString tape = FTampon.trimmed();
        FTampon.clear();
        if (tape.isEmpty()) {
            if (Nullable()) {
                FEditeur->setDateTime(FEditeur->minimumDateTime());
                return true;
            }
            return Refuser(QStringLiteral("Une date est attendue."));
        }
        QDateTime lue;
        const QString format = FEditeur->displayFormat();
        if (!SaisieDate::Lire(tape, format, Reference(), lue)) {
            const QString exemple = QDateTime(QDate(2027, 12, 31), QTime(0, 0)).toString(PartieDate(format));
            return Refuser(
                QStringLiteral("Date non valide : « %1 ». Tapez une date comme %2.").arg(tape, exemple));
        }
        const QString montre = PartieDate(format);
        QDateTime min = FEditeur->minimumDateTime(), max = FEditeur->maximumDateTime();
        // The minimum of a nullable editor stands for the empty date and bounds nothing typed.
        if (lue < min || (Nullable() && lue == min))
            return Refuser(QStringLiteral("La date « %1 » est antérieure au %2, première date permise.")
                               .arg(tape, min.toString(montre)));
        if (FBorneMin.isValid() && lue.date() < FBorneMin)
            return Refuser(QStringLiteral("La date « %1 » est antérieure au %2, première date permise.")
                               .arg(tape, QDateTime(FBorneMin, QTime(0, 0)).toString(montre)));
        // The upper bound covers its whole day: with a bound on the 15th, the 15th at 18:00 still
        // passes.
        if (FBorneMax.isValid() && FBorneMax < max.date())
            max = QDateTime(FBorneMax, QTime(23, 59, 59, 999));
        if (lue > max)
            return Refuser(QStringLiteral("La date « %1 » est postérieure au %2, dernière date permise.")
                               .arg(tape, max.toString(montre)));
        FEditeur->setDateTime(lue);
        Remontrer();
        return true;
    }

    // The section under the cursor, before the whole text gets selected.
    void NoterSection() { FSectionCliquee = SectionSousCurseur(false); }

protected:
    // Returning true consumes the event; false lets the editor handle it as usual.
    bool eventFilter(QObject *o, QEvent *e) override {
        if (o == FEditeur) {
            switch (e->type()) {
            case QEvent::KeyPress:
                return Touche(static_cast<QKeyEvent *>(e));
            case QEvent::FocusOut:
                // The result is ignored because the focus is already leaving; a refused entry has
                // been replaced by the former date.
                Appliquer();
                FSectionCliquee = -1;
                break;
            case QEvent::MouseButtonPress:
                // The filter sees the press before the editor does, so the calendar is ready by
                // the time this press opens it.
                EquiperCalendrier();
                break;
            case QEvent::Wheel:
                // The wheel steps the date shown: what is being typed is read first.
                return FEnCours && !Appliquer();
            default:
                break;
            }
        } else if (o == FCalendrier && e->type() == QEvent::Show && FEditeur) {
            // The editor gives its calendar its own range each time it opens: the bounds are
            // applied after, signals blocked (a selection moved into them is no choice of the
            // user's and must not become the editor's date).
            if (FBorneMin.isValid() || FBorneMax.isValid()) {
                const QSignalBlocker bloque(FCalendrier);
                FCalendrier->setDateRange(FBorneMin.isValid() ? FBorneMin : FCalendrier->minimumDate(),
                                          FBorneMax.isValid() ? FBorneMax : FCalendrier->maximumDate());
            }
            if (EstNul()) {
                // An empty editor stands on its null date, far in the past: its calendar opens on
                // today's month instead (the page only: nothing is chosen by opening it), within
                // the bounds.
                const QDate today =
                    std::clamp(QDate::currentDate(), FCalendrier->minimumDate(), FCalendrier->maximumDate());
                FCalendrier->setCurrentPage(today.year(), today.month());
            }
        }
        return false;
    }

private:
    QLineEdit *Ligne() const { return FEditeur->findChild<QLineEdit *>(); }
    // Qt shows the special value text in place of the minimum, so having such a text is what marks
    // an editor as able to be empty.
    bool Nullable() const { return !FEditeur->specialValueText().isEmpty(); }
    bool EstNul() const { return Nullable() && FEditeur->dateTime() == FEditeur->minimumDateTime(); }
    // Supplies the parts the user does not type. An empty editor refers to today, otherwise a lone
    // "15" would be completed with the month and year of its null date.
    QDateTime Reference() const {
        return EstNul() ? QDateTime(QDate::currentDate(), QTime(0, 0)) : FEditeur->dateTime();
    }
    bool ADate() const { return (FEditeur->displayedSections() & QDateTimeEdit::DateSections_Mask) != 0; }

    void EquiperCalendrier() {
        if (!FEditeur->calendarPopup() || !ADate())
            return;
        // The callback runs before the calendar is asked for, so a calendar it installs is the one
        // equipped below. The locale and filter are then applied only when the calendar is a new
        // one.
        if (FAvantCalendrier)
            FAvantCalendrier();
        QCalendarWidget *cal = FEditeur->calendarWidget();
        if (!cal || cal == FCalendrier)
            return;
        FCalendrier = cal;
        cal->setLocale(QLocale(QLocale::French, QLocale::France));
        cal->installEventFilter(this);
    }

    bool Refuser(const QString &AMessage) {
        // The former value is put back first, so the refused text is already gone while the
        // warning is shown.
        Remontrer();
        Prompts::ShowWarning(AMessage);
        return false;
    }

    // The editor shows its value again in its own format (after typing, taken or refused).
    void Remontrer() { FEditeur->setDateTime(FEditeur->dateTime()); }

    void Montrer() {
        QLineEdit *l = Ligne();
        if (!l)
            return;
        // Blocking the line's signals keeps the editor from interpreting or correcting a
        // half-typed text.
        const QSignalBlocker b(l);
        l->setText(FTampon);
        l->setCursorPosition(int(FTampon.size()));
    }

    void Commencer(const QString &ATampon) {
        FEnCours = true;
        FTampon = ATampon;
        Montrer();
    }

    // The index of the section at the cursor (or at the start of the selection).
    int SectionSousCurseur(bool ASelectionEntiere) const {
        QLineEdit *l = Ligne();
        if (!l)
            return -1;
        const QString texte = l->text();
        // When everything is selected the cursor no longer tells which section was meant, so the
        // one noted by NoterSection is used.
        if (ASelectionEntiere && l->selectedText().size() == texte.size() && FSectionCliquee >= 0)
            return FSectionCliquee;
        const int pos = l->hasSelectedText() ? l->selectionStart() : l->cursorPosition();
        // Walks the format over the text shown: numeric sections take their digits.
        const QString format = FEditeur->displayFormat();
        // With "dd/MM/yyyy" showing 31/12/2027, the day spans positions 0 to 2 and the month 3 to
        // 5, so a cursor at 4 gives index 1. The result stays -1 when the cursor is in no numeric
        // section.
        int at = 0, index = -1, trouve = -1;
        for (int i = 0; i < format.size() && at <= texte.size();) {
            const QChar c = format.at(i);
            int j = i;
            while (j < format.size() && format.at(j) == c)
                ++j;
            if (QStringLiteral("dMyHhms").contains(c)) {
                ++index;
                int fin = at;
                while (fin < texte.size() && texte.at(fin).isDigit())
                    ++fin;
                if (pos >= at && pos <= fin)
                    trouve = index;
                at = fin;
            } else
                at += j - i;
            i = j;
        }
        return trouve;
    }

    bool Touche(QKeyEvent *e) {
        // Shift and the keypad flag are ignored, so digits from the keypad, or from a layout that
        // needs Shift for them, count as plain typing.
        const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        const bool actif = FEditeur->isEnabled() && !FEditeur->isReadOnly() && ADate();
        const QString t = e->text();
        const bool imprimable = mods == Qt::NoModifier && t.size() == 1 && t.at(0).isPrint();
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // A refused date keeps the focus (and Enter does not reach the dialog's button).
            return FEnCours && !Appliquer();
        case Qt::Key_Escape:
            if (FEnCours) {
                FEnCours = false;
                FTampon.clear();
                Remontrer();
            }
            // The key goes on to the editor even after typing was dropped.
            return false;
        case Qt::Key_Backspace:
            if (!actif || mods != Qt::NoModifier)
                return false;
            if (!FEnCours) {
                QLineEdit *l = Ligne();
                if (!l || l->selectedText().size() == l->text().size())
                    return false; // the editor's own: empties it
                // The first Backspace turns the shown date into typed text: 31/12/2027 becomes
                // "31/12/202". An empty editor starts from an empty buffer, so its special text is
                // never edited.
                Commencer(EstNul() ? QString() : l->text().trimmed());
            }
            FTampon.chop(1);
            Montrer();
            return true;
        case Qt::Key_Delete:
            if (FEnCours) {
                // The typing stays open with an empty buffer, so confirming it empties a nullable
                // editor and is refused by the others.
                FTampon.clear();
                Montrer();
                return true;
            }
            return false;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (e->modifiers() & Qt::AltModifier)
                return false; // opens the calendar
            // Pending text is read first so that the step starts from the typed date; a refused
            // one consumes the key.
            if (FEnCours && !Appliquer())
                return true;
            // Only the section is chosen here; the editor does the stepping itself when it
            // receives the key.
            if (const int s = SectionSousCurseur(true); s >= 0)
                FEditeur->setCurrentSectionIndex(s);
            return false;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            return FEnCours; // the typed text is read whole: no moving inside it
        default:
            break;
        }
        if (!actif || !imprimable)
            return false;
        if (!FEnCours) {
            // Only a digit starts the typing. After that any printable character enters the buffer
            // and is judged when the text is read, so "12a" is shown and then refused.
            if (!t.at(0).isDigit())
                return false;
            EquiperCalendrier();
            Commencer(QString());
        }
        // Past 32 characters further keys are consumed without effect.
        if (FTampon.size() < 32)
            FTampon += t;
        Montrer();
        return true;
    }

    QPointer<QDateTimeEdit> FEditeur;
    std::function<void()> FAvantCalendrier;
    // Becomes null by itself if the calendar is deleted, so a new one is never taken for one
    // already equipped.
    QPointer<QCalendarWidget> FCalendrier;
    QDate FBorneMin, FBorneMax;
    bool FEnCours = false;
    QString FTampon;
    int FSectionCliquee = -1;
};

// The cast rests on the name alone, so no other direct child of the editor may carry it.
TFiltreSaisie *Filtre(const QDateTimeEdit *AEditeur) {
    // One filter at most per editor, known by its name.
    return AEditeur ? static_cast<TFiltreSaisie *>(AEditeur->findChild<QObject *>(
                          QStringLiteral("velmorSaisieDate"), Qt::FindDirectChildrenOnly))
                    : nullptr;
}

bool LireNombre(const QString &s, int &v) {
    bool ok = false;
    v = s.toInt(&ok);
    return ok;
}

} // namespace

// Groups follow the order of the format's sections, and missing ones come from AReference. With
// "dd/MM/yyyy" and a reference of 10 March 2026, "15" gives 15 March 2026 and "15/4" gives 15
// April 2026. AResultat is written only on success.
bool SaisieDate::Lire(const QString &ATexte, const QString &AFormat, const QDateTime &AReference,
                      QDateTime &AResultat) {
    const std::vector<TSection> sections = Sections(AFormat);
    std::vector<QChar> ordreDate, ordreHeure;
    for (const TSection &s : sections)
        (EstDate(s.Lettre) ? ordreDate : ordreHeure).push_back(s.Lettre);
    if (ordreDate.empty())
        return false;
    QString texte = ATexte.trimmed(), heure;
    if (!ordreHeure.empty()) {
        // When the format has a time, the first space ends the date. Without one, a space is just
        // another date separator, so "31 12 2027" is read in full.
        const int espace = int(texte.indexOf(QRegularExpression(QStringLiteral("\\s"))));
        if (espace >= 0) {
            heure = texte.mid(espace + 1).trimmed();
            texte = texte.left(espace);
        }
    }
    std::vector<QString> groupes;
    const QString separateurs = ordreHeure.empty() ? QStringLiteral("/.- ") : QStringLiteral("/.-");
    if (texte.isEmpty() || !Groupes(texte, separateurs, ordreDate, groupes))
        return false;
    const QDate ref = AReference.isValid() ? AReference.date() : QDate::currentDate();
    int jour = ref.day(), mois = ref.month(), annee = ref.year();
    bool avecJour = false;
    for (QChar c : ordreDate)
        avecJour = avecJour || c == QLatin1Char('d');
    // A format without a day means the first of the month; keeping the reference's 31st would make
    // February invalid.
    if (!avecJour)
        jour = 1;
    for (size_t k = 0; k < groupes.size(); ++k) {
        int v = 0;
        if (!LireNombre(groupes[k], v))
            return false;
        switch (ordreDate[k].unicode()) {
        case 'd':
            jour = v;
            break;
        case 'M':
            mois = v;
            break;
        default:
            // One or two digits count from 2000: 27 becomes 2027 and 5 becomes 2005. Three digits,
            // or more than four, are refused.
            if (groupes[k].size() <= 2)
                v += 2000;
            else if (groupes[k].size() != 4)
                return false;
            annee = v;
        }
    }
    // QDate does the calendar check, so 31/02 is refused here and not moved to another day.
    const QDate date(annee, mois, jour);
    if (!date.isValid())
        return false;
    // If the format shows a time but none is typed, the reference's time is kept.
    QTime temps = AReference.isValid() ? AReference.time() : QTime(0, 0);
    if (ordreHeure.empty())
        temps = QTime(0, 0);
    else if (!heure.isEmpty()) {
        std::vector<QString> parts;
        if (!Groupes(heure, QStringLiteral(":.hH"), ordreHeure, parts) || parts.empty())
            return false;
        // Parts not typed stay at zero: "14h30" and "1430" both give 14:30, and "14" gives 14:00.
        int hms[3] = {0, 0, 0};
        for (size_t k = 0; k < parts.size(); ++k) {
            if (parts[k].size() > 2 || !LireNombre(parts[k], hms[k]))
                return false;
        }
        temps = QTime(hms[0], hms[1], hms[2]);
        if (!temps.isValid())
            return false;
    }
    AResultat = QDateTime(date, temps);
    return true;
}

void SaisieDate::Equiper(QDateTimeEdit *AEditeur, std::function<void()> AAvantCalendrier) {
    // A second call on the same editor changes nothing, and the first callback stays in force.
    if (AEditeur && !Filtre(AEditeur))
        new TFiltreSaisie(AEditeur, std::move(AAvantCalendrier));
}

void SaisieDate::Borner(QDateTimeEdit *AEditeur, const QDate &AMin, const QDate &AMax) {
    if (TFiltreSaisie *f = Filtre(AEditeur))
        f->Borner(AMin, AMax);
}

bool SaisieDate::Appliquer(QDateTimeEdit *AEditeur) {
    TFiltreSaisie *f = Filtre(AEditeur);
    // An editor without a filter has nothing pending, so it answers true.
    return !f || f->Appliquer();
}

void SaisieDate::ToutSelectionner(QDateTimeEdit *AEditeur) {
    if (!AEditeur)
        return;
    // The section has to be noted before selectAll moves the cursor. During typing it is skipped,
    // because the buffer shown does not follow the display format.
    if (TFiltreSaisie *f = Filtre(AEditeur); f && !f->EnCours())
        f->NoterSection();
    AEditeur->selectAll();
}

bool SaisieDate::EnCours(const QDateTimeEdit *AEditeur) {
    const TFiltreSaisie *f = Filtre(AEditeur);
    return f && f->EnCours();
}
