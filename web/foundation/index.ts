export { SHELL_CONSTANTS } from './shell/shellConstants.generated';
export * from './org';
export * from './money';
export * from './fields';
export * from './format';
export * from './ui';
export * from './shell';
export * from './api';
export * from './errors';
