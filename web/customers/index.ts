export * from './membership';
export * from './udhaar';
export * from './offers';
export * from './customers';
export * from './engagement';
export * from './dashboard';
export * from './reports';
export * from './reportPages';
