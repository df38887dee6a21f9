#pragma once
// The error every DAO operation throws. It carries Jet's error number, the source
// ("DAO.Database", "DAO.Recordset" ...) and a description for the user; an error
// without information means the engine itself could not start.

#include <QString>
#include <exception>
#include <string>

namespace dao {

class DaoError : public std::exception {
public:
    DaoError() = default; // no error information
    DaoError(long code, QString source, QString description)
        : m_hasInfo(true),
          m_code(code),
          m_source(std::move(source)),
          m_description(std::move(description)),
          m_what(m_description.toStdString())
    {
    }

    bool hasErrorInfo() const { return m_hasInfo; }
    long code() const { return m_code; }
    const QString& source() const { return m_source; }
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_hasInfo ? m_what.c_str() : "DAO engine failure"; }

private:
    bool m_hasInfo = false;
    long m_code = 0;
    QString m_source;
    QString m_description;
    std::string m_what;
};

} // namespace dao
