export * from './businessTypes';
export * from './permissions';
export * from './moduleRegistry';
export * from './coerceModuleToggle';
export * from './moduleRules';
export * from './moduleLabels';
export * from './activeOrgModules';
export * from './ModuleGate';
