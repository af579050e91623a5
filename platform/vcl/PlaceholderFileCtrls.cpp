// Placeholder until the class lands; delete when RegisterFileCtrls is written.
namespace vcl { void RegisterFileCtrls() {} }
