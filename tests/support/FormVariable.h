#pragma once
// Points one of the program's global form variables at a form that a test made on its
// own, as the start-up does for the forms it makes, and clears it again at the end of
// the scope (declare it after the form, so that it goes first).
namespace testutil {

template <class Form> class [[nodiscard]] FormVariable {
public:
    FormVariable(Form*& variable, Form* form) : FVariable(variable) { FVariable = form; }
    ~FormVariable() { FVariable = nullptr; }
    FormVariable(const FormVariable&) = delete;
    FormVariable& operator=(const FormVariable&) = delete;

private:
    Form*& FVariable;
};

} // namespace testutil
