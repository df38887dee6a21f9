#pragma once
// The error classes of the report side. Errors travel as a pointer to a heap object
// of this small tree: exeption (the base, with the self-deleting flag), err_exeption
// (an error code and a borrowed message table) and basic_exeption (adds a free
// comment). The catcher reads the error with GetError and GetErrComment and releases
// it with Delete, so that the object is freed by the library that made it.

#include "report/values/arrays.h"
#include "report/values/reportkit_api.h"
#include "report/values/vq_string.h"

class REPORTKIT_API exeption {
public:
    explicit exeption(int autoDelete = 1);
    exeption(const exeption& e);
    exeption& operator=(const exeption& e);
    virtual ~exeption();
    // Destroys and frees the object when it lives on the heap (auto_delete set).
    virtual void Delete();

    int auto_delete;
};

class REPORTKIT_API err_exeption : public exeption {
public:
    err_exeption(unsigned code, string_array* messages);
    err_exeption(const err_exeption& e);
    err_exeption& operator=(const err_exeption& e);
    ~err_exeption() override;

    // Writes the error's text into *text ("err 4:Niezgodność typów ", "error 899:"
    // or "error 7") and returns the code; a null text pointer writes nothing.
    unsigned GetError(vq_string* text) const;

    unsigned code;
    string_array* messages; // borrowed, never freed here; may be null
};

class REPORTKIT_API basic_exeption : public err_exeption {
public:
    explicit basic_exeption(unsigned code = 0); // no message table
    basic_exeption(unsigned code, vq_string comment); // the library's message table
    basic_exeption(const basic_exeption& e);
    basic_exeption& operator=(const basic_exeption& e);
    ~basic_exeption() override;

    vq_string GetErrComment() const;

    vq_string comment;
};

// The table of the 32 messages by error code (element n is the text of code n),
// filled while the library loads and read-only afterwards.
extern REPORTKIT_API string_array error_messages;

// Raises a new heap basic_exeption with the code and the comment (thrown as a
// pointer); whoever catches it releases it with Delete.
[[noreturn]] REPORTKIT_API void throw_basic_exeption(unsigned code, vq_string comment);
