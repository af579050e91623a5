// Placeholder until the class lands; delete when RegisterRzLabel is written.
namespace vcl { void RegisterRzLabel() {} }
