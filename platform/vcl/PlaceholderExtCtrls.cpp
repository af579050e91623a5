// Placeholder until the class lands; delete when RegisterExtCtrls is written.
namespace vcl { void RegisterExtCtrls() {} }
