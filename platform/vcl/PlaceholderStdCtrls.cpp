// Placeholder until the class lands; delete when RegisterStdCtrls is written.
namespace vcl { void RegisterStdCtrls() {} }
