// Puts in capitals what is typed or pasted into a line editor (codes, names that are kept in
// capitals).
#pragma once

#include <QtGui/QValidator>

class TValidateurMajuscules : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &AInput, int &) const override {
        AInput = AInput.toUpper();
        return Acceptable;
    }
};
