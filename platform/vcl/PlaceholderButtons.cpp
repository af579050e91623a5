// Placeholder until the class lands; delete when RegisterButtons is written.
namespace vcl { void RegisterButtons() {} }
